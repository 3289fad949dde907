#include "skins/ImagenFondo.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QPainter>

namespace {
constexpr double radius = 24; // layout units
constexpr double padding = 20; // between the panel's edge and its content

// Qt's raster engine hands a batch of 96 spans or more to its thread pool and waits for it; for a
// panel's fills and thin edges the hand-offs cost more than the blending. The middle rows are drawn in
// bands of fewer rows (a band's edge line is two spans a row).
constexpr int bandRows = 40;

const QColor shadowColour {0, 0, 0, 45};
const QColor panelColour {250, 252, 253, 240};
const QColor outlineColour {11, 60, 93, 40};

void paintRoundedPanel(QPainter& painter, const QRect& area, double r)
{
    const QRectF panel = QRectF(area).adjusted(1, 1, -1, -2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadowColour);
    painter.drawRoundedRect(panel.translated(0, 1.5), r, r);
    painter.setBrush(panelColour);
    painter.setPen(QPen(outlineColour, 1));
    painter.drawRoundedRect(panel, r, r);
}
} // namespace

// Only the rows that hold the corners are drawn as rounded rectangles; between them every row is the
// same two plain fills and the outline's two vertical lines, pixel for pixel what the rounded
// rectangles draw there.
void ImagenFondo::paintBackground(QPainter& painter, const QRect& area, const platform::ui::LayoutUnits& units) const
{
    const double r = units.toPixels(radius);
    const int cornerRows = static_cast<int>(std::ceil(r)) + 3; // the shadow lies 1.5 pixels lower
    if (area.height() <= 2 * cornerRows) {
        paintRoundedPanel(painter, area, r);
        return;
    }
    painter.save();
    const QRect top(area.left(), area.top(), area.width(), cornerRows);
    const QRect bottom(area.left(), area.bottom() - cornerRows + 1, area.width(), cornerRows);
    // A rounded rectangle's corners do not depend on how tall it is: each strip is drawn from a low
    // panel with the same edge there, so that the rasterizer does not walk the whole height twice.
    const int lowPanelRows = std::min(area.height(), 2 * cornerRows + 2);
    const QRect topPanel(area.topLeft(), QSize(area.width(), lowPanelRows));
    const QRect bottomPanel(area.left(), area.bottom() - lowPanelRows + 1, area.width(), lowPanelRows);
    for (const auto& [strip, panel] : {std::pair {top, topPanel}, std::pair {bottom, bottomPanel}}) {
        painter.save();
        painter.setClipRect(strip, Qt::IntersectClip);
        paintRoundedPanel(painter, panel, r);
        painter.restore();
    }

    const int firstRow = top.bottom() + 1;
    const int endRow = bottom.top();
    const QRect inner(area.left() + 1, firstRow, area.width() - 2, endRow - firstRow);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int y = firstRow; y < endRow; y += bandRows) {
        const QRect band(inner.left(), y, inner.width(), std::min(bandRows, endRow - y));
        painter.fillRect(band, shadowColour);
        painter.fillRect(band, panelColour);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outlineColour, 1));
    const double left = area.left() + 1;
    const double right = area.left() + area.width() - 1;
    for (int y = firstRow; y < endRow; y += bandRows) {
        const int rows = std::min(bandRows, endRow - y);
        painter.save();
        painter.setClipRect(QRect(area.left(), y, area.width(), rows), Qt::IntersectClip);
        // Longer than the band, so that no line end falls inside it.
        painter.drawLine(QLineF(left, y - 2, left, y + rows + 2));
        painter.drawLine(QLineF(right, y - 2, right, y + rows + 2));
        painter.restore();
    }
    painter.restore();
}

QRect ImagenFondo::contentArea(const QRect& area, const platform::ui::LayoutUnits& units) const
{
    const int p = units.toPixels(padding);
    return area.adjusted(p, p, -p, -p);
}
