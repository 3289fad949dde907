#include "platform/ui/PictureSource.h"

#include <csetjmp>
#include <cstring>

#include <png.h>

#include <QFile>
#include <QImageReader>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>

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

QRect placed(const QSize& picture, const QRect& area, PictureFill fill)
{
    QSize shown = picture;
    if (fill == PictureFill::Cover)
        shown = picture.scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    else if (picture.width() > area.width() || picture.height() > area.height())
        shown = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return {area.x() + (area.width() - shown.width()) / 2, area.y() + (area.height() - shown.height()) / 2,
        shown.width(), shown.height()};
}

// What a painter can still change, in its current coordinates, within (0, 0, size): its clip and, in a
// paint event, the region being repainted (which the engine holds as its system clip).
QRectF exposedArea(QPainter& painter, const QSize& size)
{
    QRectF exposed(QPointF(0, 0), size);
    const QTransform toDevice = painter.deviceTransform();
    bool invertible = false;
    const QTransform fromDevice = toDevice.inverted(&invertible);
    if (!invertible)
        return exposed;
    if (painter.hasClipping())
        exposed &= painter.clipBoundingRect();
    if (const QPaintEngine* engine = painter.paintEngine(); engine && !engine->systemClip().isEmpty())
        exposed &= fromDevice.mapRect(QRectF(engine->systemClip().boundingRect()));
    return exposed;
}

} // namespace

// Qt's reader would fill a four-byte image and the copy to three bytes would follow it: for the
// sign-in background, 1.5 MiB at the start-up's peak and a pass over every pixel. The deflate checksum
// is not computed again (only the program's own pictures come here); the chunk checks and libpng's
// bounds stay.
bool readOpaqueRgbPng(const QByteArray& data, QImage* out)
{
    *out = QImage();
    struct Source
    {
        const QByteArray* bytes;
        qsizetype offset;
    } source {&data, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // libpng reports its errors by longjmp: nothing with a destructor is made between here and the end
    // but *out, which the caller owns.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        *out = QImage();
        return false;
    }
    png_set_read_fn(png, &source, [](png_structp p, png_bytep to, size_t length) {
        auto* s = static_cast<Source*>(png_get_io_ptr(p));
        if (length > static_cast<size_t>(s->bytes->size() - s->offset))
            png_error(p, "truncated");
        std::memcpy(to, s->bytes->constData() + s->offset, length);
        s->offset += static_cast<qsizetype>(length);
    });
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const bool plainRgb = png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8
        && png_get_interlace_type(png, info) == PNG_INTERLACE_NONE && !png_get_valid(png, info, PNG_INFO_tRNS)
        && width > 0 && height > 0;
    if (plainRgb)
        *out = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
    if (!plainRgb || out->isNull()) {
        png_destroy_read_struct(&png, &info, nullptr);
        *out = QImage();
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y)
        png_read_row(png, out->scanLine(static_cast<int>(y)), nullptr);
    png_read_end(png, nullptr);
    png_uint_32 xPerMetre = 0;
    png_uint_32 yPerMetre = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xPerMetre, &yPerMetre, &unit) && unit == PNG_RESOLUTION_METER) {
        out->setDotsPerMeterX(static_cast<int>(xPerMetre)); // as Qt's reader does
        out->setDotsPerMeterY(static_cast<int>(yPerMetre));
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

namespace {

QImage readBuiltInPicture(const QString& path)
{
    if (path.startsWith(u':') && path.endsWith(u".png", Qt::CaseInsensitive)) {
        QFile file(path);
        QImage image;
        if (file.open(QIODevice::ReadOnly) && readOpaqueRgbPng(file.readAll(), &image))
            return image;
    }
    QImageReader reader(path);
    readBuiltInPng(reader, path);
    return reader.read();
}

} // namespace

bool PictureSource::isNull() const
{
    if (const auto* painted = std::get_if<PaintedPicture>(&m_source))
        return !painted->paint;
    return path(DensityClass::Dpi320).isEmpty();
}

const QString& PictureSource::path(DensityClass density) const
{
    if (const auto* single = std::get_if<QString>(&m_source))
        return *single;
    if (const auto* sources = std::get_if<MultiDensitySource>(&m_source))
        return sources->sourceFor(density);
    static const QString none;
    return none;
}

namespace {

QString keptKey(const PaintedPicture& painted, const QSize& size)
{
    return u"painted:" + painted.name + u'@' + QString::number(size.width()) + u'x' + QString::number(size.height());
}

// A painted picture drawn whole for the first time: true once per picture and size in a process.
bool firstWholeDraw(const QString& key)
{
    static QSet<QString> drawn; // the GUI thread's alone, as the pixmap cache is
    if (drawn.contains(key))
        return false;
    drawn.insert(key);
    return true;
}

// The picture drawn into a pixmap kept in the pixmap cache, three bytes a pixel as a decoded opaque
// picture is.
QPixmap keptCopy(const PaintedPicture& painted, const QSize& size)
{
    const QString key = keptKey(painted, size);
    QPixmap kept;
    if (QPixmapCache::find(key, &kept))
        return kept;
    QImage image(size, QImage::Format_RGB888);
    if (image.isNull())
        return kept;
    {
        QPainter painter(&image);
        painted.paint(painter, size, QRectF(QPointF(0, 0), size));
    }
    kept = QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
    QPixmapCache::insert(key, kept);
    return kept;
}

} // namespace

QPixmap PictureSource::pixmap(DensityClass density) const
{
    const auto* painted = std::get_if<PaintedPicture>(&m_source);
    if (!painted)
        return loadPicture(path(density));
    const QSize size = painted->sizes.sizeFor(density);
    if (!painted->paint || size.isEmpty())
        return {};
    return keptCopy(*painted, size);
}

QSize PictureSource::size(DensityClass density) const
{
    if (const auto* painted = std::get_if<PaintedPicture>(&m_source))
        return painted->paint ? painted->sizes.sizeFor(density) : QSize();
    return pictureSize(path(density));
}

void PictureSource::draw(QPainter& painter, const QRect& area, DensityClass density, PictureFill fill) const
{
    if (area.isEmpty())
        return;
    const auto* painted = std::get_if<PaintedPicture>(&m_source);
    if (!painted) {
        const QPixmap picture = pixmap(density);
        if (picture.isNull())
            return;
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(placed(picture.size(), area, fill), picture);
        painter.restore();
        return;
    }
    const QSize size = painted->sizes.sizeFor(density);
    if (!painted->paint || size.isEmpty())
        return;
    // Drawn as it shows, the picture holds no memory but costs more than a copy each time it is drawn
    // whole. It is drawn so at its own size until it is to be drawn whole a second time (a screen
    // shown again, a transition), and from then on, as when it is scaled, from a kept copy.
    const QRect target = placed(size, area, fill);
    const QString key = keptKey(*painted, size);
    QPixmap kept;
    if (!QPixmapCache::find(key, &kept) && target.size() == size) {
        painter.save();
        painter.setClipRect(target, Qt::IntersectClip);
        painter.translate(target.topLeft());
        const QRectF exposed = exposedArea(painter, size);
        const bool wholeAgain = exposed.contains(QRectF(QPointF(0, 0), size)) && !firstWholeDraw(key);
        if (!wholeAgain)
            painted->paint(painter, size, exposed);
        painter.restore();
        if (!wholeAgain)
            return;
    }
    if (kept.isNull())
        kept = keptCopy(*painted, size);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, kept);
    painter.restore();
}

bool operator==(const PictureSource& a, const PictureSource& b)
{
    const auto* pa = std::get_if<PaintedPicture>(&a.m_source);
    const auto* pb = std::get_if<PaintedPicture>(&b.m_source);
    if (pa || pb)
        return pa && pb && pa->name == pb->name && pa->paint == pb->paint;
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
    QImage image = readBuiltInPicture(path);
    if (image.isNull())
        return pixmap;
    if (image.format() == QImage::Format_RGB888) {
        pixmap = QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
    } else if (image.format() == QImage::Format_RGB32) {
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
    painter.save();
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(placed(picture.size(), area, PictureFill::Fit), picture);
    painter.restore();
}

} // namespace platform::ui
