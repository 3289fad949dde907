/*
 * Keeps a list of rectangles in layout units and paints them scaled to pixels. The style calls
 * only set the current pen and fill; drawRect copies them into the new shape, so later style
 * changes leave earlier rectangles alone. Changes to the place, the size or the list go through
 * updatePixelGeometry, which derives the widget's whole-pixel geometry from the exact values.
 */
#include "platform/ui/Group.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPen>

#include "platform/media/Bitmaps.h"
#include "platform/ui/LayoutUnits.h"

namespace platform::ui {

Group::Group(QWidget* parent)
    : TapArea(parent)
{
    // A new QWidget has a default size of its own; an empty group should take up no room.
    resize(0, 0);
}

Group::~Group() = default;

void Group::clear()
{
    m_shapes.clear();
    m_pen.reset();
    m_fill.reset();
    m_bitmapFill = {};
    updatePixelGeometry();
    update();
}

void Group::lineStyle(double thickness, QRgb color, double alpha)
{
    QColor c = QColor::fromRgb(color);
    c.setAlphaF(static_cast<float>(alpha));
    QPen pen(c, thickness);
    pen.setJoinStyle(Qt::MiterJoin);
    m_pen = pen;
}

void Group::beginFill(QRgb color, double alpha)
{
    QColor c = QColor::fromRgb(color);
    c.setAlphaF(static_cast<float>(alpha));
    m_fill = c;
    // Colour and bitmap exclude each other: the fill begun last is the one in force.
    m_bitmapFill = {};
}

void Group::beginBitmapFill(QImage bitmap)
{
    m_fill.reset();
    m_bitmapFill = std::move(bitmap);
}

void Group::endFill()
{
    m_fill.reset();
    m_bitmapFill = {};
}

void Group::drawRect(double x, double y, double width, double height)
{
    m_shapes.push_back({QRectF(x, y, width, height), m_pen, m_fill, m_bitmapFill, {}});
    updatePixelGeometry();
    update();
}

QImage Group::bitmapFill() const
{
    // Searched from the back. A colour-filled rectangle drawn later does not hide the bitmap, nor
    // does endFill, which touches only the current style.
    for (auto it = m_shapes.rbegin(); it != m_shapes.rend(); ++it)
        if (!it->bitmap.isNull())
            return it->bitmap;
    return {};
}

std::vector<QRectF> Group::drawnRects() const
{
    std::vector<QRectF> rects;
    rects.reserve(m_shapes.size());
    for (const Shape& s : m_shapes)
        rects.push_back(s.rect);
    return rects;
}

void Group::setUnitPosition(double x, double y)
{
    m_x = x;
    m_y = y;
    updatePixelGeometry();
}

void Group::setUnitSize(double width, double height)
{
    m_width = width;
    m_height = height;
    updatePixelGeometry();
}

void Group::updatePixelGeometry()
{
    double right = m_width;
    double bottom = m_height;
    for (const Shape& s : m_shapes) {
        // The outline is centred on the edge, so half its thickness lies outside: a rectangle 100
        // wide at x 0 with a line of 4 reaches to 102. m_width and m_height stay as they were set,
        // so clear() can shrink the group back to them.
        const double half = s.pen ? s.pen->widthF() / 2 : 0;
        right = std::max(right, s.rect.right() + half);
        bottom = std::max(bottom, s.rect.bottom() + half);
    }
    const LayoutUnits units = LayoutUnits::of(this);
    // Rounded up so that a partly covered last pixel still belongs to the widget: 101 units at
    // scale 1.5 are 151.5 and become 152 pixels.
    setGeometry(QRect(units.toPixels(QPointF(m_x, m_y)),
        QSize(
            static_cast<int>(std::ceil(right * units.scale())), static_cast<int>(std::ceil(bottom * units.scale())))));
}

void Group::paintEvent(QPaintEvent* /*event*/)
{
    if (m_shapes.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double scale = LayoutUnits::of(this).scale();
    painter.scale(scale, scale);
    for (const Shape& s : m_shapes) {
        // Holds only when the bitmap covers the rectangle exactly once from the origin. In other
        // cases the brush below repeats or cuts it.
        if (!s.bitmap.isNull() && s.rect.topLeft().isNull() && s.rect.size() == QSizeF(s.bitmap.size())) {
            // One bitmap over the whole rectangle: scaled once to the device's pixels, then copied.
            const QSize pixels(qRound(s.rect.width() * scale), qRound(s.rect.height() * scale));
            // The size check also notices a changed scale: a 200 by 100 bitmap is kept at 300 by
            // 150 for scale 1.5 and made anew for scale 2.
            if (s.shown.size() != pixels)
                s.shown = media::drawScaled(s.bitmap, pixels);
            // The copy already has device size, so the painter's scale must be off while it is
            // drawn and back on for the next shapes.
            painter.save();
            painter.resetTransform();
            painter.drawImage(QPoint(0, 0), s.shown);
            painter.restore();
        } else if (!s.bitmap.isNull())
            painter.fillRect(s.rect, QBrush(s.bitmap));
        else if (s.fill)
            painter.fillRect(s.rect, *s.fill);
        // Drawn after the fill so that the outline lies on top, and without a brush so that it
        // does not cover the fill.
        if (s.pen) {
            painter.setPen(*s.pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(s.rect);
        }
    }
}

} // namespace platform::ui
