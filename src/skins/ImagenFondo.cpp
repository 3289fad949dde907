#include "skins/ImagenFondo.h"

#include <QPainter>

namespace {
constexpr double radius = 24; // layout units
constexpr double padding = 20; // between the panel's edge and its content
} // namespace

void ImagenFondo::paintBackground(QPainter& painter, const QRect& area, const platform::ui::LayoutUnits& units) const
{
    const double r = units.toPixels(radius);
    const QRectF panel = QRectF(area).adjusted(1, 1, -1, -2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 45));
    painter.drawRoundedRect(panel.translated(0, 1.5), r, r);
    painter.setBrush(QColor(250, 252, 253, 240));
    painter.setPen(QPen(QColor(11, 60, 93, 40), 1));
    painter.drawRoundedRect(panel, r, r);
}

QRect ImagenFondo::contentArea(const QRect& area, const platform::ui::LayoutUnits& units) const
{
    const int p = units.toPixels(padding);
    return area.adjusted(p, p, -p, -p);
}
