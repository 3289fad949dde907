#include <atomic>

#include <dlfcn.h>

#include <QImage>

#include <gtest/gtest.h>

#include "platform/capture/module/TurboJpegCompressor.h"

using platform::capture::TurboJpegCompressor;

namespace {

// When set, the library's buffer-size call fails, as it does for a size it cannot encode.
std::atomic<bool> g_bufferSizeFails {false};

} // namespace

// Stands in for libturbojpeg's own, which it calls unless a test makes it fail. The compressor is
// built into this test, so its call binds here.
extern "C" unsigned long tjBufSize(int width, int height, int jpegSubsamp)
{
    if (g_bufferSizeFails)
        return static_cast<unsigned long>(-1);
    using BufSize = unsigned long (*)(int, int, int);
    static const auto real = reinterpret_cast<BufSize>(dlsym(RTLD_NEXT, "tjBufSize"));
    return real ? real(width, height, jpegSubsamp) : static_cast<unsigned long>(-1);
}

TEST(TurboJpegCompressorTest, AFailedBufferSizeCallGivesNoFileAndTheCompressorGoesOn)
{
    TurboJpegCompressor compressor;
    QImage src(64, 32, QImage::Format_ARGB32_Premultiplied);
    src.fill(Qt::darkGreen);
    g_bufferSizeFails = true;
    QByteArray jpeg;
    EXPECT_NO_THROW(jpeg = compressor.compress(src, 50));
    g_bufferSizeFails = false;
    EXPECT_TRUE(jpeg.isEmpty());
    EXPECT_TRUE(compressor.compress(src, 50).startsWith("\xFF\xD8"));
}
