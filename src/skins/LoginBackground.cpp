#include "skins/LoginBackground.h"

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QTransform>

namespace {

// Whether a ring of that radius and pen width around centre passes through area, with a pixel to
// spare for the antialiased edge.
bool ringCrosses(const QPointF& centre, double radius, double penWidth, const QRectF& area)
{
    const double dx = std::max({area.left() - centre.x(), 0.0, centre.x() - area.right()});
    const double dy = std::max({area.top() - centre.y(), 0.0, centre.y() - area.bottom()});
    const double nearest = std::hypot(dx, dy);
    const double farthest
        = std::hypot(std::max(std::abs(area.left() - centre.x()), std::abs(area.right() - centre.x())),
            std::max(std::abs(area.top() - centre.y()), std::abs(area.bottom() - centre.y())));
    const double reach = penWidth / 2 + 1;
    return nearest <= radius + reach && farthest >= radius - reach;
}

// Qt's raster engine splits a fill of 96 spans or more across its thread pool and waits for the
// pool: at start-up that starts the pool's threads inside the first frame, and for the rings' thousands
// of short spans the hand-over costs more than the blending. The glows and the rings are drawn so that
// the same pixels blend on the painting thread.

// A glow's square filled a band of rows at a time (a span a row), each band no wider than the glow's
// circle across it: past its radius a glow is wholly transparent.
void fillGlowInBands(QPainter& painter, const QRect& square, const QBrush& glow, const QPointF& centre, double radius)
{
    constexpr int rowsABand = 64;
    for (int top = square.top(); top <= square.bottom(); top += rowsABand) {
        const int bottom = std::min(top + rowsABand - 1, square.bottom());
        const double fromCentre = std::max({top - centre.y(), 0.0, centre.y() - (bottom + 1)});
        if (fromCentre >= radius)
            continue;
        const double halfWidth = std::sqrt(radius * radius - fromCentre * fromCentre) + 1;
        const QRect band(QPoint(static_cast<int>(std::floor(centre.x() - halfWidth)), top),
            QPoint(static_cast<int>(std::ceil(centre.x() + halfWidth)), bottom));
        painter.fillRect(band & square, glow);
    }
}

// A solid colour as a vertical gradient of that one colour, which the engine blends span by span.
QLinearGradient oneColourGradient(const QColor& colour)
{
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setColorAt(0, colour);
    gradient.setColorAt(1, colour);
    return gradient;
}

// The outline the engine fills for a ring stroked with that pen width, already in straight lines:
// filled, it is the stroked ring pixel for pixel, and the engine rasterises it in a good deal less
// time than it strokes the ellipse. The path flattens its curves to half a unit and the engine to a
// quarter of a pixel, so the lines are made at twice the size to come out as the engine's.
QPainterPath ringOutline(const QPointF& centre, double radius, double penWidth)
{
    QPainterPath ring;
    ring.addEllipse(centre, radius, radius);
    QPainterPathStroker stroker;
    stroker.setWidth(penWidth);
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    const QTransform twice = QTransform::fromScale(2, 2);
    const QTransform half = QTransform::fromScale(0.5, 0.5);
    for (const QPolygonF& contour : stroker.createStroke(ring).toSubpathPolygons(twice))
        outline.addPolygon(half.map(contour));
    return outline;
}

} // namespace

void paintLoginBackground(QPainter& painter, const QSize& size, const QRectF& exposed)
{
    const QColor navy(0x0B, 0x3C, 0x5D);
    const QColor ocean(0x1D, 0x6A, 0x8A);
    const QRect all(QPoint(0, 0), size);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, navy.darker(125));
    sky.setColorAt(0.55, navy);
    sky.setColorAt(1, ocean);
    painter.fillRect(all, sky);
    const double w = size.width();
    const double h = size.height();
    // Two wide soft arcs for depth.
    painter.setPen(Qt::NoPen);
    const auto fillGlow = [&](const QPointF& centre, double radius, const QColor& colour) {
        QRadialGradient glow(centre, radius);
        glow.setColorAt(0, colour);
        QColor clear = colour;
        clear.setAlpha(0);
        glow.setColorAt(1, clear);
        const QRectF square(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        fillGlowInBands(painter, square.toAlignedRect() & all, glow, centre, radius);
    };
    fillGlow(QPointF(w * 0.95, h * 0.08), w * 0.9, QColor(0x1B, 0x99, 0x8B, 80));
    fillGlow(QPointF(w * 0.05, h * 1.02), w * 1.1, QColor(0xF2, 0xA5, 0x41, 46));
    // A ring costs its whole outline however little of it is repainted: each is left out where the
    // repaint does not reach it.
    const double penWidth = w * 0.012;
    painter.setBrush(oneColourGradient(QColor(255, 255, 255, 18)));
    const QPointF centre(w * 1.05, h * 0.9);
    for (const double radius : {w * 0.75, w * 0.55}) {
        if (ringCrosses(centre, radius, penWidth, exposed))
            painter.drawPath(ringOutline(centre, radius, penWidth));
    }
}
