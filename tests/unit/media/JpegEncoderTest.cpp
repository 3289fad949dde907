/*
 * Checks the JPEG encoder's output by decoding it with Qt and by reading a quantisation value
 * straight from the bytes. A tjBufSize defined here passes calls on to the library until a shared
 * flag makes it report failure, so one test can drive the encoder through a failed call.
 */
#include <atomic>

#include <dlfcn.h>

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include "platform/media/Bitmaps.h"
#include "platform/media/JpegEncoder.h"

using platform::media::JpegEncoder;

namespace {

// When set, the library's buffer-size call fails, as it does for a size it cannot encode.
std::atomic<bool> g_bufferSizeFails {false};

} // namespace

// Stands in for libturbojpeg's own, which it calls unless a test makes it fail.
extern "C" unsigned long tjBufSize(int width, int height, int jpegSubsamp)
{
    if (g_bufferSizeFails)
        return static_cast<unsigned long>(-1);
    using BufSize = unsigned long (*)(int, int, int);
    // RTLD_NEXT finds the next definition after this one in the search order; a default lookup
    // could return this very function and recurse. The result is kept, so the search runs once.
    static const auto real = reinterpret_cast<BufSize>(dlsym(RTLD_NEXT, "tjBufSize"));
    return real ? real(width, height, jpegSubsamp) : static_cast<unsigned long>(-1);
}

namespace {

QImage gradient(QSize size, QImage::Format format)
{
    QImage img(size, format);
    // At 673 by 302, the pixel (500, 250) is given red 189 and green 211.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixelColor(x, y, QColor(x * 255 / size.width(), y * 255 / size.height(), 90));
    return img;
}

// The first luminance quantisation value of a JPEG file: 16 at quality 50, smaller at higher quality.
int firstQuantValue(const QByteArray& jpeg)
{
    // After the two marker bytes come two of length and one of precision and table number, so the
    // first value is at offset 5.
    const qsizetype dqt = jpeg.indexOf("\xFF\xDB");
    return dqt < 0 ? -1 : static_cast<quint8>(jpeg[dqt + 5]);
}

TEST(JpegEncoderTest, EncodesACompleteFileThatDecodesToTheSameSizeAndColours)
{
    JpegEncoder encoder(50);
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32,
             QImage::Format_RGBA8888, QImage::Format_RGB888, QImage::Format_Grayscale8}) {
        const QImage src = gradient({673, 302}, format);
        const QByteArray jpeg = encoder.encode(src);
        ASSERT_TRUE(jpeg.startsWith("\xFF\xD8") && jpeg.endsWith("\xFF\xD9")) << format;
        QImage decoded = QImage::fromData(jpeg, "JPEG");
        ASSERT_EQ(decoded.size(), QSize(673, 302)) << format;
        const QColor want = src.pixelColor(500, 250);
        const QColor got = decoded.pixelColor(500, 250);
        // JPEG is lossy, so the colours need only be close.
        EXPECT_NEAR(got.red(), want.red(), 12) << format;
        EXPECT_NEAR(got.green(), want.green(), 12) << format;
        EXPECT_NEAR(got.blue(), want.blue(), 12) << format;
    }
}

TEST(JpegEncoderTest, TheQualityIsTheOneAskedForOnItsScaleOfOneToAHundred)
{
    const QImage src = gradient({64, 32}, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(firstQuantValue(JpegEncoder(50).encode(src)), 16);
    // At quality 90 the library scales its tables to 200 - 2 * 90 = 20 percent, and 16 * 20 / 100
    // = 3.2 rounds to 3.
    EXPECT_EQ(firstQuantValue(JpegEncoder(90).encode(src)), 3);
    EXPECT_EQ(JpegEncoder(0).quality(), 1);
    EXPECT_EQ(JpegEncoder(500).quality(), 100);
}

TEST(JpegEncoderTest, AFailedBufferSizeCallGivesNoFileAndTheEncoderGoesOn)
{
    JpegEncoder encoder(50);
    const QImage src = gradient({64, 32}, QImage::Format_ARGB32_Premultiplied);
    g_bufferSizeFails = true;
    QByteArray jpeg;
    EXPECT_NO_THROW(jpeg = encoder.encode(src));
    // The flag is process-wide: left set, it would also fail the encode below and those of later
    // tests.
    g_bufferSizeFails = false;
    EXPECT_TRUE(jpeg.isEmpty());
    EXPECT_TRUE(encoder.encode(src).startsWith("\xFF\xD8"));
}

TEST(JpegEncoderTest, ANullBitmapGivesNoFileAndTheEncoderGoesOn)
{
    JpegEncoder encoder(50);
    EXPECT_TRUE(encoder.encode(QImage()).isEmpty());
    EXPECT_FALSE(encoder.encode(platform::media::newBitmap({1, 1})).isEmpty());
}

} // namespace
