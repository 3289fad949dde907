#include "platform/ui/PictureSource.h"

#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>

namespace platform::ui {

namespace {

// Left to find the format itself, a reader first loads every image plugin (SVG, GIF, ICO, JPEG and
// what they link) to ask whether one of them wants the file; the app's pictures are PNGs, which Qt
// reads itself.
void readBuiltInPng(QImageReader& reader, const QString& path)
{
    if (path.endsWith(u".png", Qt::CaseInsensitive)) {
        reader.setFormat("png");
        reader.setAutoDetectImageFormat(false);
    }
}

} // namespace

const QString& PictureSource::path(DensityClass density) const
{
    if (const auto* single = std::get_if<QString>(&m_source))
        return *single;
    return std::get<MultiDensitySource>(m_source).sourceFor(density);
}

QPixmap PictureSource::pixmap(DensityClass density) const
{
    return loadPicture(path(density));
}

QSize PictureSource::size(DensityClass density) const
{
    return pictureSize(path(density));
}

bool operator==(const PictureSource& a, const PictureSource& b)
{
    for (DensityClass d : {DensityClass::Dpi160, DensityClass::Dpi240, DensityClass::Dpi320}) {
        if (a.path(d) != b.path(d))
            return false;
    }
    return true;
}

QPixmap loadPicture(const QString& path)
{
    if (path.isEmpty())
        return {};
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap))
        return pixmap;
    QImageReader reader(path);
    readBuiltInPng(reader, path);
    QImage image = reader.read();
    if (image.isNull())
        return pixmap;
    if (image.format() == QImage::Format_RGB32) {
        // An opaque picture (the backgrounds, the largest of the start-up's pages) keeps three bytes
        // a pixel instead of four; the conversion to the screen's format is left to the drawing.
        image.convertTo(QImage::Format_RGB888);
        pixmap = QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
    } else {
        pixmap = QPixmap::fromImage(std::move(image));
    }
    QPixmapCache::insert(path, pixmap);
    return pixmap;
}

QSize pictureSize(const QString& path)
{
    if (path.isEmpty())
        return {};
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap))
        return pixmap.size();
    QImageReader reader(path);
    readBuiltInPng(reader, path);
    const QSize size = reader.size();
    return size.isValid() ? size : QSize();
}

void drawPicture(QPainter& painter, const QRect& area, const QPixmap& picture, double opacity)
{
    if (picture.isNull() || area.isEmpty())
        return;
    QSize size = picture.size();
    if (size.width() > area.width() || size.height() > area.height())
        size = size.scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
        size.width(), size.height());
    painter.save();
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, picture);
    painter.restore();
}

} // namespace platform::ui
