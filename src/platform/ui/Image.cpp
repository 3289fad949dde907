#include "platform/ui/Image.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/LayoutUnits.h"

namespace platform::ui {

Image::Image(QWidget* parent)
    : QWidget(parent)
{ }

Image::Image(PictureSource source, QWidget* parent)
    : QWidget(parent)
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
    const QPixmap pixmap = picture();
    if (pixmap.isNull())
        return;
    QPainter painter(this);
    if (m_fillMode == FillMode::Fit) {
        drawPicture(painter, rect(), pixmap);
        return;
    }
    const QSize covered = pixmap.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(
        (width() - covered.width()) / 2, (height() - covered.height()) / 2, covered.width(), covered.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, pixmap);
}

void Image::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void Image::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (tap)
        emit clicked();
}

} // namespace platform::ui
