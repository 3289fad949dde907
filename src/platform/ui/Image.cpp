#include "platform/ui/Image.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>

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

void Image::paintEvent(QPaintEvent* event)
{
    const QPixmap pixmap = picture();
    if (pixmap.isNull())
        return;
    const QPixmap shown = shownAtSize(pixmap);
    const qreal ratio = shown.devicePixelRatio();
    const QRect exposed = event->rect();
    QPainter painter(this);
    painter.drawPixmap(exposed, shown, QRectF(QRectF(exposed).topLeft() * ratio, QSizeF(exposed.size()) * ratio));
}

// Every screen shows the same background at the same size, and a repaint of a field over it would
// scale it smoothly again: the picture is scaled once per size and fill mode, and then copied.
QPixmap Image::shownAtSize(const QPixmap& pixmap) const
{
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("ovrana-image-shown:%1:%2x%3:%4:%5")
                            .arg(pixmap.cacheKey())
                            .arg(width())
                            .arg(height())
                            .arg(static_cast<int>(m_fillMode))
                            .arg(ratio);
    QPixmap shown;
    if (QPixmapCache::find(key, &shown))
        return shown;
    shown = QPixmap((QSizeF(size()) * ratio).toSize());
    shown.setDevicePixelRatio(ratio);
    shown.fill(Qt::transparent);
    {
        QPainter painter(&shown);
        if (m_fillMode == FillMode::Fit) {
            drawPicture(painter, rect(), pixmap);
        } else {
            const QSize covered = pixmap.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRect target(
                (width() - covered.width()) / 2, (height() - covered.height()) / 2, covered.width(), covered.height());
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(target, pixmap);
        }
    }
    QPixmapCache::insert(key, shown);
    return shown;
}

} // namespace platform::ui
