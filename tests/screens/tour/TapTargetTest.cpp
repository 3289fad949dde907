/*
 * Walks the whole tour and, at each stop, measures the visible tappable widgets of the screen
 * against a minimum of 48 dp. Targets are gathered by type, plus a few by name, and their tap
 * areas are converted from pixels with the device's own density. Undersized ones are collected as
 * text rather than failing at once, so a single run lists them for the entire tour.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include "ScreenTour.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/LinkLabel.h"

namespace {

// The rectangle of a widget that takes a tap, in its own pixels.
QRect tapArea(QWidget* w)
{
    // A plain QCheckBox toggles only within the click rectangle its style reports, which can be
    // smaller than the widget; other widgets count with their full rectangle.
    if (auto* box = qobject_cast<QCheckBox*>(w); box && !qobject_cast<platform::ui::CheckBox*>(box)) {
        QStyleOptionButton option;
        option.initFrom(box);
        // initFrom leaves the text out, and the click rectangle depends on the label's width.
        option.text = box->text();
        return box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box);
    }
    return w->rect();
}

// Measured in density-independent pixels of the device the app runs on: pixels × 160 / its dots per
// inch. Every control a finger taps reaches 48 dp each way; so does each row of a list.
TEST(TapTargetTest, EveryControlAFingerTapsIsAtLeast48dpEachWay)
{
    QStringList small;
    int measured = 0;
    ScreenTour tour([&](const QString& stop, platform::ui::View& screen) {
        const double dpi = platform::ui::dpiOf(screen.units().device());
        const auto check = [&](const QString& what, QSize pixels) {
            ++measured;
            // At 240 dpi, 72 pixels give 72 × 160 / 240 = 48 dp and pass, while 71 give about 47.3
            // and fail.
            const double w = pixels.width() * 160.0 / dpi;
            const double h = pixels.height() * 160.0 / dpi;
            if (w < 48 - 1e-9 || h < 48 - 1e-9)
                small << QStringLiteral("%1: %2 is %3 × %4 dp").arg(stop, what).arg(w, 0, 'f', 1).arg(h, 0, 'f', 1);
        };
        const auto name = [](const QWidget* w) {
            return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        };
        QList<QWidget*> targets;
        for (auto* w : screen.findChildren<QAbstractButton*>())
            targets << w;
        for (auto* w : screen.findChildren<QLineEdit*>())
            targets << w;
        for (auto* w : screen.findChildren<platform::ui::LinkLabel*>())
            targets << w;
        for (const char* tapped : {"lnkMirelt", "imageView", "imgPrevia"})
            if (auto* w = screen.findChild<QWidget*>(QString::fromLatin1(tapped)))
                targets << w;
        for (QWidget* w : targets)
            if (w->isVisible())
                check(name(w), tapArea(w).size());
        for (auto* list : screen.findChildren<QListWidget*>()) {
            if (!list->isVisible())
                continue;
            for (int row = 0; row < list->count(); ++row)
                check(name(list) + u" row " + QString::number(row), list->visualItemRect(list->item(row)).size());
        }
    });
    ASSERT_TRUE(tour.walk());
    // Without this an empty search would pass, as nothing measured means nothing too small.
    EXPECT_GT(measured, 0) << "the tour saw the screens' controls";
    EXPECT_TRUE(small.isEmpty()) << small.join(u'\n').toStdString();
}

} // namespace
