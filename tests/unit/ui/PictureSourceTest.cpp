#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include "platform/ui/PictureSource.h"

using platform::ui::readOpaqueRgbPng;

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

TEST(OpaqueRgbPng, LeavesEveryOtherPngToQt)
{
    const struct
    {
        const char* what;
        QImage image;
    } cases[] = {
        {"alpha", pattern(QImage::Format_ARGB32)},
        {"palette", pattern(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8)},
        {"grey", pattern(QImage::Format_Grayscale8)},
        {"16 bits", pattern(QImage::Format_RGBX64)},
    };
    for (const auto& c : cases) {
        QImage out = pattern(QImage::Format_RGB888);
        EXPECT_FALSE(readOpaqueRgbPng(pngOf(c.image), &out)) << c.what;
        EXPECT_TRUE(out.isNull()) << c.what;
    }
}

TEST(OpaqueRgbPng, RefusesBrokenDataWithoutAPicture)
{
    const QByteArray png = pngOf(pattern(QImage::Format_RGB32, 300, 200));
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
        EXPECT_FALSE(readOpaqueRgbPng(data, &out)) << data.size() << " bytes";
        EXPECT_TRUE(out.isNull()) << data.size() << " bytes";
    }
}

} // namespace
