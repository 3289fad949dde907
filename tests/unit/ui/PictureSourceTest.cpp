#include <gtest/gtest.h>

#include <algorithm>

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <zlib.h>

#include "platform/ui/PictureSource.h"

using platform::ui::pngHeaderSize;
using platform::ui::readOpaqueRgbPng;
using platform::ui::readRgbaPng;

namespace {

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "png"));
    return bytes;
}

// A picture with every channel varying, so that a swapped or shifted byte shows.
QImage pattern(QImage::Format format, int width = 37, int height = 23)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x * 7 % 256, y * 11 % 256, (x * y) % 256, 255 - x % 256));
    }
    image.setDotsPerMeterX(9449);
    image.setDotsPerMeterY(4724);
    return image;
}

TEST(OpaqueRgbPng, ReadsThePixelsQtsReaderReads)
{
    const QByteArray png = pngOf(pattern(QImage::Format_RGB32));
    QImage ours;
    ASSERT_TRUE(readOpaqueRgbPng(png, &ours));
    QImage qts = QImage::fromData(png, "png");
    ASSERT_FALSE(qts.isNull());
    qts.convertTo(QImage::Format_RGB888);
    EXPECT_EQ(ours.format(), QImage::Format_RGB888);
    EXPECT_EQ(ours, qts);
    EXPECT_EQ(ours.dotsPerMeterX(), 9449);
    EXPECT_EQ(ours.dotsPerMeterY(), 4724);
}

// Alpha from 0 to 255 against every colour value, with the edges (clear, opaque) in every row.
QImage alphaRamp()
{
    QImage image(258, 64, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int a = std::clamp(x - 1, 0, 255);
            image.setPixel(x, y, qRgba((x * 5 + y * 4) % 256, (y * 13 + x) % 256, (255 - x + y * 7) % 256, a));
        }
    }
    image.setDotsPerMeterX(5906);
    image.setDotsPerMeterY(5906);
    return image;
}

TEST(RgbaPng, ReadsThePixelsQPixmapMakesOfQtsReader)
{
    for (const QImage& picture : {alphaRamp(), pattern(QImage::Format_ARGB32), pattern(QImage::Format_ARGB32, 1, 1)}) {
        const QByteArray png = pngOf(picture);
        QImage ours;
        ASSERT_TRUE(readRgbaPng(png, &ours));
        QImage qts = QImage::fromData(png, "png");
        ASSERT_EQ(qts.format(), QImage::Format_ARGB32);
        // An opaque picture becomes an RGB32 pixmap; its pixels are the same.
        const QImage shown = QPixmap::fromImage(qts).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(ours.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(ours, shown) << picture.width() << "x" << picture.height();
        EXPECT_EQ(ours.dotsPerMeterX(), qts.dotsPerMeterX());
        EXPECT_EQ(ours.dotsPerMeterY(), qts.dotsPerMeterY());
    }
}

using Reader = bool (*)(const QByteArray&, QImage*);

struct ReaderCase
{
    const char* name;
    Reader read;
    QImage::Format readsFrom; // a picture of this format is saved as the one kind of PNG it reads
};

const ReaderCase readers[] = {
    {"opaque reader", readOpaqueRgbPng, QImage::Format_RGB32},
    {"RGBA reader", readRgbaPng, QImage::Format_ARGB32},
};

TEST(BuiltInPngReaders, LeaveEveryOtherPngToQt)
{
    const struct
    {
        const char* what;
        QImage image;
    } cases[] = {
        {"opaque", pattern(QImage::Format_RGB32)},
        {"alpha", pattern(QImage::Format_ARGB32)},
        {"palette", pattern(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8)},
        {"palette with alpha", pattern(QImage::Format_ARGB32).convertToFormat(QImage::Format_Indexed8)},
        {"grey", pattern(QImage::Format_Grayscale8)},
        {"16 bits", pattern(QImage::Format_RGBX64)},
        {"16 bits with alpha", pattern(QImage::Format_RGBA64)},
    };
    for (const ReaderCase& reader : readers) {
        for (const auto& c : cases) {
            const QByteArray png = pngOf(c.image);
            if (png == pngOf(pattern(reader.readsFrom)))
                continue; // the kind it reads
            QImage out = pattern(QImage::Format_RGB888);
            EXPECT_FALSE(reader.read(png, &out)) << reader.name << ", " << c.what;
            EXPECT_TRUE(out.isNull()) << reader.name << ", " << c.what;
        }
    }
}

TEST(BuiltInPngReaders, RefuseBrokenDataWithoutAPicture)
{
    for (const ReaderCase& reader : readers) {
        const QByteArray png = pngOf(pattern(reader.readsFrom, 300, 200));
        QByteArray flipped = png;
        flipped[40] = static_cast<char>(flipped[40] ^ 0x5a); // inside the first chunk: its CRC no longer matches
        const QByteArray cases[] = {
            {},
            QByteArray("not a picture at all"),
            png.left(8), // the signature only
            png.left(60),
            png.left(png.size() / 2), // rows missing
            png.left(png.size() - 12), // no end chunk
            flipped,
        };
        for (const QByteArray& data : cases) {
            QImage out;
            EXPECT_FALSE(reader.read(data, &out)) << reader.name << ", " << data.size() << " bytes";
            EXPECT_TRUE(out.isNull()) << reader.name << ", " << data.size() << " bytes";
        }
    }
}

// The header alone gives every kind of PNG the size Qt's reader gives it; a header that is cut short,
// damaged or beyond libpng's limits gives none.
TEST(PngHeaderSize, IsQtsReaderSizeAndNothingForABrokenHeader)
{
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_Indexed8,
             QImage::Format_Grayscale8, QImage::Format_RGBA64}) {
        const QImage image = format == QImage::Format_Indexed8
            ? pattern(QImage::Format_RGB32, 301, 7).convertToFormat(format)
            : pattern(format, 301, 7).convertToFormat(format);
        const QByteArray png = pngOf(image);
        QBuffer buffer;
        buffer.setData(png);
        EXPECT_EQ(pngHeaderSize(png), QImageReader(&buffer, "png").size()) << format;
        EXPECT_EQ(pngHeaderSize(png), QSize(301, 7)) << format;
    }
    const QByteArray png = pngOf(pattern(QImage::Format_RGB32, 300, 200));
    const auto changed = [&png](int at, char to) {
        QByteArray bytes = png;
        bytes[at] = to;
        return bytes;
    };
    // A header that says so in its own checksum, so that only the size is wrong.
    const auto sized = [&png](quint32 width, quint32 height) {
        QByteArray bytes = png;
        for (int i = 0; i < 4; ++i) {
            bytes[16 + i] = static_cast<char>(width >> (24 - 8 * i));
            bytes[20 + i] = static_cast<char>(height >> (24 - 8 * i));
        }
        const quint32 crc = static_cast<quint32>(
            crc32(crc32(0, nullptr, 0), reinterpret_cast<const uchar*>(bytes.constData()) + 12, 17));
        for (int i = 0; i < 4; ++i)
            bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
        return bytes;
    };
    ASSERT_EQ(pngHeaderSize(sized(300, 200)), QSize(300, 200));
    const struct
    {
        const char* what;
        QByteArray data;
    } broken[] = {
        {"nothing", {}},
        {"no PNG", QByteArray("not a picture at all, but long enough to hold a header")},
        {"the signature only", png.left(8)},
        {"the header without its checksum", png.left(29)},
        {"a damaged signature", changed(1, 'p')},
        {"another first chunk", changed(12, 'i')},
        {"a damaged width", changed(18, static_cast<char>(png[18] ^ 0x40))},
        {"no width", sized(0, 200)},
        {"no height", sized(300, 0)},
        {"wider than libpng reads", sized(1'000'001, 200)},
    };
    for (const auto& c : broken)
        EXPECT_TRUE(pngHeaderSize(c.data).isEmpty()) << c.what;
}

} // namespace

namespace {

struct ScaledDrawing
{
    const char* name;
    QSize picture;
    QRect area;
    QTransform transform;
    double opacity;
};

// What one smooth drawPixmap over the whole placed rectangle paints.
QImage drawnWhole(const ScaledDrawing& c, const QPixmap& picture, const QImage& under)
{
    QImage image = under;
    QPainter painter(&image);
    painter.setTransform(c.transform);
    painter.setOpacity(c.opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize shown = picture.size().scaled(c.area.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(c.area.x() + (c.area.width() - shown.width()) / 2,
                           c.area.y() + (c.area.height() - shown.height()) / 2, shown.width(), shown.height()),
        picture);
    return image;
}

} // namespace

// Scaled pictures are drawn a band of rows at a time; no band edge may show.
TEST(PictureDrawing, ScaledPicturesComeOutAsOneWholeDrawPaintsThem)
{
    const ScaledDrawing cases[] = {
        {"tall, halved", {300, 420}, {10, 7, 150, 300}, {}, 1.0},
        {"odd rows, not a whole number of bands", {211, 397}, {3, 5, 200, 333}, {}, 1.0},
        {"translated and faded", {300, 420}, {0, 0, 170, 290}, QTransform::fromTranslate(13, 29), 0.6},
        {"on a painter that scales by two", {300, 420}, {0, 0, 90, 150}, QTransform::fromScale(2, 2), 1.0},
        {"on a painter that scales by one and a half", {120, 500}, {1, 1, 100, 190}, QTransform::fromScale(1.5, 1.5),
            1.0},
    };
    for (const ScaledDrawing& c : cases) {
        SCOPED_TRACE(c.name);
        const QPixmap picture = QPixmap::fromImage(
            pattern(QImage::Format_ARGB32, c.picture.width(), c.picture.height()), Qt::NoFormatConversion);
        QImage under(400, 520, QImage::Format_RGB32);
        under.fill(QColor(20, 60, 90));
        QImage drawn = under;
        {
            QPainter painter(&drawn);
            painter.setTransform(c.transform);
            platform::ui::drawPicture(painter, c.area, picture, c.opacity);
        }
        EXPECT_EQ(drawn, drawnWhole(c, picture, under));
    }
}
