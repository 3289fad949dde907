#include <QBackingStore>
#include <QCoreApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/ui/Image.h"

using platform::ui::Image;
using platform::ui::MultiDensitySize;
using platform::ui::PaintedPicture;
using platform::ui::PictureSource;

namespace {

constexpr QSize windowSize(120, 90);
const QColor ground(40, 90, 160); // the picture's upper half
const QColor sea(20, 60, 110); // its lower half
const QColor veil(255, 255, 255, 96);
const QColor plate(200, 30, 30);

int drawings = 0;

void paintGround(QPainter& painter, const QSize& size, const QRectF& /*exposed*/)
{
    ++drawings;
    painter.fillRect(QRect(0, 0, size.width(), size.height() / 2), ground);
    painter.fillRect(QRect(0, size.height() / 2, size.width(), size.height() - size.height() / 2), sea);
}

PictureSource groundPicture()
{
    return PaintedPicture {QStringLiteral("test-ground"), MultiDensitySize {windowSize, windowSize, windowSize}, &paintGround};
}

// A translucent widget: what lies under it shows through, so each of its repaints repaints that too.
class Veil final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* /*event*/) override { QPainter(this).fillRect(rect(), veil); }
};

// Paints every one of its pixels: nothing under it is repainted while it shows.
class Plate final : public QWidget
{
public:
    explicit Plate(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override { QPainter(this).fillRect(rect(), plate); }
};

QColor veiled()
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(ground);
    QPainter(&pixel).fillRect(pixel.rect(), veil);
    return pixel.pixelColor(0, 0);
}

// The window's shown pixels (what its backing store holds), each frame painted and flushed.
struct Window
{
    Window()
    {
        top.resize(windowSize);
        holder = new QWidget(&top);
        holder->setGeometry(top.rect());
        image = new Image(groundPicture(), holder);
        image->setGeometry(holder->rect());
        image->setOpaque(true);
        over = new Veil(&top);
        over->setGeometry(20, 20, 40, 30);
        over->hide();
        plateOver = new Plate(&top);
        plateOver->setGeometry(70, 40, 30, 30);
        plateOver->hide();
        top.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
        frame();
    }

    // How often the picture is drawn while a step and its frame run. Without a kept copy in the pixmap
    // cache, every drawing of it paints it.
    template <typename Step> static int drawnIn(Step step)
    {
        QPixmapCache::clear();
        const int before = drawings;
        step();
        frame();
        return drawings - before;
    }

    static void frame()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    [[nodiscard]] QColor shown(QPoint at) const
    {
        const auto* pixels = dynamic_cast<const QImage*>(top.backingStore()->paintDevice());
        EXPECT_NE(pixels, nullptr);
        return pixels ? pixels->pixelColor(at) : QColor();
    }

    QWidget top;
    QWidget* holder = nullptr;
    Image* image = nullptr;
    Veil* over = nullptr;
    Plate* plateOver = nullptr;
};

const QPoint underVeil(30, 30);
const QPoint underPlate(80, 50);
const QPoint open(5, 30);
const QPoint belowHalf(5, 50);

TEST(OpaqueImage, AWidgetShownOverItRepaintsItselfOnly)
{
    Window w;
    ASSERT_EQ(w.shown(open), ground);
    EXPECT_EQ(Window::drawnIn([&] { w.over->show(); }), 0) << "the picture is still in the window under the veil";
    EXPECT_EQ(w.shown(underVeil), veiled()) << "the veil is blended once over the picture";
    EXPECT_EQ(w.shown(open), ground);
}

// Each step leaves, under the veil and the plate, what a whole new drawing would show: where something
// was drawn over the picture, the picture is drawn again.
TEST(OpaqueImage, WhatWasDrawnOverItIsDrawnAgain)
{
    Window w;
    w.over->show();
    Window::frame();
    w.over->update(); // the veil repaints: the picture under it goes first, or the veil doubles
    Window::frame();
    EXPECT_EQ(w.shown(underVeil), veiled());
    w.over->hide();
    Window::frame();
    EXPECT_EQ(w.shown(underVeil), ground);

    // A frame that repaints the plate alone does not draw the picture at all.
    w.plateOver->show();
    Window::frame();
    ASSERT_EQ(w.shown(underPlate), plate);
    w.plateOver->hide();
    Window::frame();
    EXPECT_EQ(w.shown(underPlate), sea);
    // Nor does one painted at once, between two frames.
    w.plateOver->show();
    w.plateOver->repaint();
    ASSERT_EQ(w.shown(underPlate), plate);
    w.plateOver->hide();
    Window::frame();
    EXPECT_EQ(w.shown(underPlate), sea);

    // Moved in the window with what holds it, it keeps nothing of where it was, and from then on what it
    // drew there.
    ASSERT_EQ(w.shown(belowHalf), sea);
    w.holder->move(0, 10);
    Window::frame();
    EXPECT_EQ(w.shown(belowHalf), ground);
    EXPECT_EQ(w.shown(underPlate), ground);
    EXPECT_EQ(Window::drawnIn([&] { w.over->show(); }), 0);
    EXPECT_EQ(w.shown(underVeil), veiled());
}

TEST(OpaqueImage, AGrabDrawsItWhole)
{
    Window w;
    w.over->show();
    Window::frame();
    QEvent request(QEvent::UpdateRequest); // a frame that has nothing to repaint
    QCoreApplication::sendEvent(&w.top, &request);
    const QImage grabbed = w.top.grab().toImage();
    EXPECT_EQ(grabbed.pixelColor(underVeil), veiled());
    EXPECT_EQ(grabbed.pixelColor(open), ground);
}

} // namespace
