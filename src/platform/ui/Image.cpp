#include "platform/ui/Image.h"

#include <QPainter>

#include "platform/ui/LayoutUnits.h"

namespace platform::ui {

Image::Image(QWidget* parent)
    : TapArea(parent)
{ }

Image::Image(PictureSource source, QWidget* parent)
    : TapArea(parent)
    , m_source(std::move(source))
{
    resize(sizeHint());
}

void Image::setSource(PictureSource source)
{
    if (source == m_source)
        return;
    m_source = std::move(source);
    updateGeometry();
    update();
}

void Image::setFillMode(FillMode mode)
{
    m_fillMode = mode;
    update();
}

QPixmap Image::picture() const
{
    return m_source.pixmap(LayoutUnits::of(this).device());
}

QSize Image::sizeHint() const
{
    return m_source.size(LayoutUnits::of(this).device());
}

void Image::paintEvent(QPaintEvent* /*event*/)
{
    if (m_source.isNull())
        return;
    QPainter painter(this);
    m_source.draw(painter, rect(), LayoutUnits::of(this).device(), m_fillMode);
}

} // namespace platform::ui
