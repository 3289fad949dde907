#include "platform/device/SampleScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace platform::device {

namespace {

// The scene is drawn on a 1000 by 449 page stretched over the picture.
constexpr double pageWidth = 1000;
constexpr double pageHeight = 449;
const QRectF chequeOnPage(40, 14, 920, 421);

// Things on the desk that are not a cheque: none is both as large and as long as one, except that a
// phone has about a cheque's proportions, which is why a cheque must also fill a good part of the view.
void paintClutter(QPainter& p)
{
    p.save();
    p.setPen(QPen(QColor(70, 62, 54), 1.5));
    for (int i = 0; i < 24; ++i) { // wood grain
        const double y = 8 + i * 19.0;
        QPainterPath grain(QPointF(0, y));
        grain.cubicTo(QPointF(300, y + (i % 3 - 1) * 9), QPointF(650, y - (i % 4 - 1.5) * 6), QPointF(1000, y + 4));
        p.drawPath(grain);
    }

    struct Item
    {
        QPointF centre;
        double degrees;
        QRectF shape; // about the centre
        QColor fill;
        double radius;
    };
    const std::array items {
        Item {{60, 60}, 25, {-115, -162, 230, 325}, QColor(236, 236, 230), 0}, // a sheet of paper, half out
        Item {{920, 370}, -8, {-45, -45, 90, 90}, QColor(240, 220, 90), 2}, // a sticky note
        Item {{70, 330}, 15, {-35, -75, 70, 150}, QColor(25, 25, 30), 10}, // a phone, face up
        Item {{640, 415}, 4, {-44, -26, 88, 52}, QColor(245, 245, 250), 1}, // a business card
    };
    const QTransform page = p.transform();
    for (const Item& item : items) {
        QTransform t = page;
        t.translate(item.centre.x(), item.centre.y());
        t.rotate(item.degrees);
        p.setTransform(t);
        p.setPen(Qt::NoPen);
        p.setBrush(item.fill);
        p.drawRoundedRect(item.shape, item.radius, item.radius);
        p.setPen(QPen(item.fill.darker(170), 2));
        for (double y = item.shape.top() + 14; y < item.shape.bottom() - 8; y += 12)
            p.drawLine(QPointF(item.shape.left() + 8, y), QPointF(item.shape.right() - 12, y));
    }
    p.setTransform(page);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 235, 232)); // a cup seen from above
    p.drawEllipse(QPointF(905, 95), 58, 58);
    p.setBrush(QColor(90, 55, 30));
    p.drawEllipse(QPointF(905, 95), 46, 46);
    p.setPen(QPen(QColor(30, 60, 160), 9, Qt::SolidLine, Qt::RoundCap)); // a pen
    p.drawLine(QPointF(150, 405), QPointF(400, 440));
    p.restore();
}

void paintCheque(QPainter& p)
{
    const QRectF cheque = chequeOnPage;
    p.setPen(QPen(QColor(90, 110, 100), 2));
    p.setBrush(QColor(226, 240, 228));
    p.drawRoundedRect(cheque, 6, 6);
    p.save();
    p.setClipRect(cheque.adjusted(4, 4, -4, -4));
    p.setPen(QPen(QColor(200, 222, 206), 1));
    for (int x = 20; x < 960; x += 24)
        p.drawLine(QPointF(x, 14), QPointF(x + 40, 435));
    p.restore();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(20, 60, 40));
    p.drawText(QPointF(70, 70), QStringLiteral("BANCO OVRANA"));
    font.setPixelSize(20);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QPointF(70, 150), QStringLiteral("Páguese a la orden de:"));
    p.drawText(QPointF(70, 220), QStringLiteral("La cantidad de:"));
    p.drawText(QPointF(70, 340), QStringLiteral("Caracas, 26 de diciembre de 2026"));
    p.setPen(QPen(QColor(20, 60, 40), 1.5));
    p.drawLine(QPointF(300, 152), QPointF(920, 152));
    p.drawLine(QPointF(240, 222), QPointF(920, 222));
    p.drawLine(QPointF(600, 340), QPointF(920, 340));
    p.drawRect(QRectF(700, 40, 220, 50));
    font.setPixelSize(26);
    p.setFont(font);
    p.drawText(QRectF(700, 40, 220, 50), Qt::AlignCenter, QStringLiteral("Bs. 1.234,50"));
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(24);
    p.setFont(font);
    p.drawText(QPointF(120, 410), QStringLiteral("|:04570001|: 0012345678|| 00000042"));
}

// Where the cheque goes, in picture pixels: moved, scaled and turned about its own centre, so that a
// turn stays a turn however the page is stretched over the picture.
QTransform placement(QSize size, const SampleScene::Conditions& c, double turnDegrees)
{
    const QPointF centre
        = QTransform::fromScale(size.width() / pageWidth, size.height() / pageHeight).map(chequeOnPage.center());
    QTransform t;
    t.translate(centre.x() + c.shift.x() * size.width(), centre.y() + c.shift.y() * size.height());
    t.rotate(turnDegrees);
    t.scale(c.scale, c.scale);
    t.translate(-centre.x(), -centre.y());
    return t;
}

// A separable Gaussian, with the border pixels repeated beyond the edge. The picture's four bytes a
// pixel are carried as floats through both passes and rounded once.
QImage blurred(const QImage& source, double sigma)
{
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[static_cast<std::size_t>(i + radius)]
            = static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)));
    for (float& k : kernel)
        k /= sum;

    const auto w = static_cast<std::size_t>(source.width());
    const int h = source.height();
    const std::size_t line = 4 * w;
    std::vector<float> across(line * static_cast<std::size_t>(h));
    std::vector<float> padded(4 * (w + 2 * static_cast<std::size_t>(radius)));
    for (int y = 0; y < h; ++y) { // along each row, through a copy padded with its end pixels
        const uchar* in = source.constScanLine(y);
        for (std::size_t x = 0; x < w + 2 * static_cast<std::size_t>(radius); ++x) {
            const std::size_t from = std::clamp<std::ptrdiff_t>(
                static_cast<std::ptrdiff_t>(x) - radius, 0, static_cast<std::ptrdiff_t>(w) - 1);
            std::copy_n(in + 4 * from, 4, padded.begin() + static_cast<std::ptrdiff_t>(4 * x));
        }
        float* out = across.data() + line * static_cast<std::size_t>(y);
        for (std::size_t x = 0; x < w; ++x) {
            std::array<float, 4> acc {};
            for (std::size_t t = 0; t < kernel.size(); ++t)
                for (std::size_t c = 0; c < 4; ++c)
                    acc[c] += kernel[t] * padded[4 * (x + t) + c];
            std::copy(acc.begin(), acc.end(), out + 4 * x);
        }
    }
    QImage result(source.size(), QImage::Format_RGB32);
    std::vector<float> acc(line);
    for (int y = 0; y < h; ++y) { // down each column, a whole row at a time
        std::fill(acc.begin(), acc.end(), 0.0F);
        for (int t = -radius; t <= radius; ++t) {
            const float k = kernel[static_cast<std::size_t>(t + radius)];
            const float* row = across.data() + line * static_cast<std::size_t>(std::clamp(y + t, 0, h - 1));
            for (std::size_t i = 0; i < line; ++i)
                acc[i] += k * row[i];
        }
        uchar* out = result.scanLine(y);
        for (std::size_t i = 0; i < line; ++i)
            out[i] = static_cast<uchar>(std::clamp(std::lround(acc[i]), 0L, 255L));
    }
    return result;
}

void expose(QImage& picture, double stops)
{
    std::array<int, 256> level {};
    const double gain = std::exp2(stops);
    for (int v = 0; v < 256; ++v)
        level[static_cast<std::size_t>(v)] = std::clamp(static_cast<int>(std::lround(v * gain)), 0, 255);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb px = row[x];
            row[x] = qRgb(level[static_cast<std::size_t>(qRed(px))], level[static_cast<std::size_t>(qGreen(px))],
                level[static_cast<std::size_t>(qBlue(px))]);
        }
    }
}

} // namespace

SampleScene SampleScene::paint(QSize size, const Conditions& conditions)
{
    SampleScene scene;
    scene.picture = QImage(size, QImage::Format_RGB32); // BGRX in memory, as the camera's frames carry it
    if (scene.picture.isNull())
        return scene;
    scene.picture.fill(QColor(58, 52, 46));
    {
        QPainter p(&scene.picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size.width() / pageWidth, size.height() / pageHeight);
        if (conditions.cluttered)
            paintClutter(p);
        if (conditions.cheque) {
            const QTransform page = p.transform();
            const QTransform place = placement(size, conditions, conditions.turnDegrees);
            if (!place.isIdentity())
                p.setTransform(page * place);
            paintCheque(p);
            scene.cheque = (page * placement(size, conditions, 0)).mapRect(chequeOnPage);
            scene.corners = (page * place).map(QPolygonF(chequeOnPage)).mid(0, 4);
            scene.bounds = scene.corners.boundingRect();
        }
    }
    if (conditions.blurSigma > 0)
        scene.picture = blurred(scene.picture, conditions.blurSigma);
    if (conditions.exposureStops != 0)
        expose(scene.picture, conditions.exposureStops);
    return scene;
}

} // namespace platform::device
