#include "platform/ui/PictureSource.h"

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <future>
#include <map>
#include <memory>

#include <png.h>
#include <zlib.h>

#include <QFile>
#include <QImageReader>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QThreadPool>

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

// Drawn smoothly scaled, a picture goes through the raster engine's span functions, which hand 96 rows
// or more to the global thread pool and wait for it; drawn a band of fewer rows at a time under the
// same transform, every pixel comes out as before, on this thread.
void drawSmoothly(QPainter& painter, const QRect& target, const QPixmap& picture)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QTransform toDevice = painter.deviceTransform();
    const double rowScale = std::abs(toDevice.m22());
    constexpr int deviceRowsABand = 64;
    const int rowsABand = rowScale > 0 ? static_cast<int>(deviceRowsABand / rowScale) : 0;
    if (toDevice.type() > QTransform::TxScale || rowsABand < 1 || target.height() <= rowsABand) {
        painter.drawPixmap(target, picture);
        return;
    }
    for (int top = target.top(); top <= target.bottom(); top += rowsABand) {
        painter.save();
        painter.setClipRect(QRect(target.left(), top, target.width(), rowsABand), Qt::IntersectClip);
        painter.drawPixmap(target, picture);
        painter.restore();
    }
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

namespace {

// The two kinds of PNG read here; every other is left to Qt's reader.
enum class PlainPng : std::uint8_t { Rgb, Rgba };

// Memory for libpng's own structures, made by the thread that asks for a reading on a worker, so that
// the worker allocates nothing: what a thread allocates stays in an arena of its own for the process's
// life. Taken from the front, given back all at once.
struct PngScratch
{
    static constexpr std::size_t size = 64 * 1024; // a few times what libpng takes for the app's pictures
    std::unique_ptr<std::max_align_t[]> block
        = std::make_unique_for_overwrite<std::max_align_t[]>(size / sizeof(std::max_align_t));
    std::size_t used = 0;
};

png_voidp scratchAllocate(png_structp png, png_alloc_size_t length)
{
    auto* scratch = static_cast<PngScratch*>(png_get_mem_ptr(png));
    constexpr std::size_t align = alignof(std::max_align_t);
    const std::size_t rounded = (length + align - 1) / align * align;
    if (rounded < length || rounded > PngScratch::size - scratch->used)
        return nullptr; // libpng reports it as out of memory: the picture is read on the GUI thread instead
    auto* at = reinterpret_cast<std::byte*>(scratch->block.get()) + scratch->used;
    scratch->used += rounded;
    return at;
}

void scratchFree(png_structp /*png*/, png_voidp /*at*/) { }

// Reads an 8-bit, not interlaced PNG of the kind asked for straight into the image the drawing takes:
// three bytes a pixel for an opaque one, premultiplied ARGB for one with alpha (what QPixmap makes of
// Qt's reader's ARGB32, computed the same way, row by row as it is inflated). The deflate checksum is
// not computed again (only the program's own pictures come here); the chunk checks and libpng's bounds
// stay.
// With scratch, libpng's structures are made in it and an *out of the picture's size and format, made
// by the caller, is filled in place.
bool readPlainPng(const QByteArray& data, PlainPng kind, QImage* out, PngScratch* scratch = nullptr)
{
    if (!scratch)
        *out = QImage();
    struct Source
    {
        const QByteArray* bytes;
        qsizetype offset;
    } source {&data, 0};
    png_structp png = scratch ? png_create_read_struct_2(
                          PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, scratch, scratchAllocate, scratchFree)
                              : png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        *out = QImage();
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *out = QImage();
        return false;
    }
    // libpng reports its errors by longjmp: nothing with a destructor is made or changed between here and
    // the end but *out, which the caller owns.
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
    const bool alpha = kind == PlainPng::Rgba;
    const bool plain = png_get_color_type(png, info) == (alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB)
        && png_get_bit_depth(png, info) == 8 && png_get_interlace_type(png, info) == PNG_INTERLACE_NONE
        && !png_get_valid(png, info, PNG_INFO_tRNS) && width > 0 && height > 0;
    const QImage::Format format = alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB888;
    const bool fits = out->format() == format && out->width() == static_cast<int>(width)
        && out->height() == static_cast<int>(height) && out->isDetached();
    if (plain && !scratch)
        *out = QImage(static_cast<int>(width), static_cast<int>(height), format);
    if (!plain || out->isNull() || (scratch && !fits)) {
        png_destroy_read_struct(&png, &info, nullptr);
        *out = QImage();
        return false;
    }
    if (alpha) {
        // ARGB32 holds a pixel as one native-endian word.
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            png_set_bgr(png);
        else
            png_set_swap_alpha(png);
        png_read_update_info(png, info);
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        uchar* row = out->scanLine(static_cast<int>(y));
        png_read_row(png, row, nullptr);
        if (alpha) {
            auto* pixels = reinterpret_cast<QRgb*>(row);
            for (png_uint_32 x = 0; x < width; ++x)
                pixels[x] = qPremultiply(pixels[x]);
        }
    }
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

} // namespace

// Qt's reader would fill a four-byte image and the copy to three bytes would follow it: for the
// sign-in background, 1.5 MiB at the start-up's peak and a pass over every pixel.
bool readOpaqueRgbPng(const QByteArray& data, QImage* out)
{
    return readPlainPng(data, PlainPng::Rgb, out);
}

// Qt's reader goes through its image-handler machinery and fills an ARGB32 image that QPixmap then
// converts into a second one: for the sign-in screen's logos, most of their first drawing.
bool readRgbaPng(const QByteArray& data, QImage* out)
{
    return readPlainPng(data, PlainPng::Rgba, out);
}

namespace {

bool isBuiltInPng(const QString& path)
{
    return path.startsWith(u':') && path.endsWith(u".png", Qt::CaseInsensitive);
}

// libpng alone, without Qt's image handlers: safe on any thread. Null for what it does not read.
QImage readBuiltInPng(const QString& path)
{
    QImage image;
    if (!isBuiltInPng(path))
        return image;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.readAll();
        if (!readOpaqueRgbPng(data, &image))
            (void)readRgbaPng(data, &image);
    }
    return image;
}

QImage readBuiltInPicture(const QString& path)
{
    QImage image = readBuiltInPng(path);
    if (!image.isNull())
        return image;
    QImageReader reader(path);
    readBuiltInPng(reader, path);
    return reader.read();
}

// Pictures being read on a worker thread, by path; the GUI thread's alone, as the pixmap cache is.
std::map<QString, std::shared_future<QImage>>& readingAhead()
{
    static std::map<QString, std::shared_future<QImage>> reading;
    return reading;
}

// What a worker read for the path, waiting for it if it is still reading; null when none was asked to.
QImage takeReadAhead(const QString& path)
{
    auto& reading = readingAhead();
    const auto it = reading.find(path);
    if (it == reading.end())
        return {};
    QImage image = it->second.get();
    reading.erase(it);
    return image;
}

} // namespace

namespace {

// The image a PNG read by readPlainPng fills, made from its header; null for any other.
QImage imageFor(const QByteArray& png, PlainPng* kind)
{
    const QSize size = pngHeaderSize(png);
    if (size.isEmpty() || size.width() > 16384 || size.height() > 16384)
        return {};
    const auto byte = [&png](int at) { return static_cast<uchar>(png[at]); };
    if (byte(24) != 8 || byte(28) != PNG_INTERLACE_NONE)
        return {};
    if (byte(25) == PNG_COLOR_TYPE_RGB_ALPHA)
        *kind = PlainPng::Rgba;
    else if (byte(25) == PNG_COLOR_TYPE_RGB)
        *kind = PlainPng::Rgb;
    else
        return {};
    return {size, *kind == PlainPng::Rgba ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB888};
}

} // namespace

// What the worker needs (the file's bytes, the image, libpng's memory) is made here, so that the worker
// allocates nothing.
void readAhead(const QStringList& paths)
{
    auto& reading = readingAhead();
    for (const QString& path : paths) {
        QPixmap decoded;
        if (!isBuiltInPng(path) || reading.contains(path) || QPixmapCache::find(path, &decoded))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        struct Job
        {
            QByteArray data;
            PlainPng kind = PlainPng::Rgb;
            QImage image;
            PngScratch scratch;
            std::promise<QImage> read;
        };
        auto job = std::make_shared<Job>();
        job->data = file.readAll();
        job->image = imageFor(job->data, &job->kind);
        if (job->image.isNull())
            continue;
        reading.emplace(path, job->read.get_future().share());
        QThreadPool::globalInstance()->start([job] {
            QImage image = std::move(job->image);
            if (!readPlainPng(job->data, job->kind, &image, &job->scratch))
                image = QImage();
            job->read.set_value(std::move(image));
        });
    }
}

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
        drawSmoothly(painter, placed(picture.size(), area, fill), picture);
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
    drawSmoothly(painter, target, kept);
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
    QImage image = takeReadAhead(path);
    if (image.isNull())
        image = readBuiltInPicture(path);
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

QSize pngHeaderSize(const QByteArray& png)
{
    static constexpr char signature[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR";
    if (png.size() < 33 || std::memcmp(png.constData(), signature, 16) != 0)
        return {};
    const auto* bytes = reinterpret_cast<const uchar*>(png.constData());
    const auto word = [bytes](int at) {
        return quint32(bytes[at]) << 24 | quint32(bytes[at + 1]) << 16 | quint32(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    if (crc32(crc32(0, nullptr, 0), bytes + 12, 17) != word(29))
        return {};
    const quint32 width = word(16);
    const quint32 height = word(20);
    if (width == 0 || height == 0 || width > PNG_USER_WIDTH_MAX || height > PNG_USER_HEIGHT_MAX)
        return {};
    return {static_cast<int>(width), static_cast<int>(height)};
}

QSize pictureSize(const QString& path)
{
    if (path.isEmpty())
        return {};
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap))
        return pixmap.size();
    // Asked for a size, Qt's reader first lists the image plugins and reads each one's metadata (0.4 ms
    // of the start-up, before the first frame), although it then reads the PNG's header itself.
    if (isBuiltInPng(path)) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? pngHeaderSize(file.read(33)) : QSize();
    }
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
    drawSmoothly(painter, placed(picture.size(), area, PictureFill::Fit), picture);
    painter.restore();
}

} // namespace platform::ui
