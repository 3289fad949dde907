#pragma once

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRect>

#include "platform/ui/LayoutUnits.h"

// The framed panel as two whole rounded rectangles and a stroked outline, as it was first drawn:
// the skin draws its middle rows as plain fills and must leave the same pixels, sooner.
inline void paintAsRoundedRectangles(QPainter& painter, const QRect& area, const platform::ui::LayoutUnits& units)
{
    const double r = units.toPixels(24);
    const QRectF panel = QRectF(area).adjusted(1, 1, -1, -2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 45));
    painter.drawRoundedRect(panel.translated(0, 1.5), r, r);
    painter.setBrush(QColor(250, 252, 253, 240));
    painter.setPen(QPen(QColor(11, 60, 93, 40), 1));
    painter.drawRoundedRect(panel, r, r);
}
