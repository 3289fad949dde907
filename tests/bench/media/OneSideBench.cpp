/*
 * Times the making of one JPEG side in three ways, then the copy, scale and encode steps apart,
 * and last the TurboJPEG encoder alone. The benchmarks start from the same picture, built once by
 * taken(), and use the same crop, target size and quality, so their times can be set side by side.
 * Steps that a benchmark does not want to measure are done before its loop. A change to the crop,
 * size or quality has to reach each way, or the comparison no longer holds.
 */
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include "platform/device/SyntheticCamera.h"
#include "platform/media/Bitmaps.h"
#include "platform/media/JpegEncoder.h"

// One side of a cheque: the first crop cut from the taken 900 by 400 picture, scaled smoothly to
// 673 by 302 and encoded at JPEG quality 50. The app's way is read against the same work with
// libjpeg-turbo's TurboJPEG API used directly, on the same pixels, and against Qt's image writer.

namespace {

// Covers x 31 to 868 and y 10 to 389, so it lies wholly inside the 900 by 400 picture.
const QRect firstCrop(31, 10, 838, 380);
const QSize picture(673, 302);

// The picture is made on the first call and kept for the whole run; later calls only hand out the
// reference.
const QImage& taken()
{
    static const QImage img = [] {
        QImage t = platform::media::newBitmap({900, 400});
        // The sample shrinks by 1920 / 900 = 2.13 across and 862 / 400 = 2.16 down, so its shape
        // changes slightly.
        platform::media::drawStretched(t, platform::device::SyntheticCamera::sampleCheque({1920, 862}));
        return t;
    }();
    return img;
}

void BM_OneSide_App(benchmark::State& state)
{
    // One encoder serves all iterations, so its construction is not timed.
    platform::media::JpegEncoder encoder(50);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QImage crop = platform::media::copyPixels(taken(), firstCrop);
        const QImage scaled = platform::media::drawScaled(crop, picture);
        const QByteArray jpeg = encoder.encode(scaled);
        bytes = static_cast<std::size_t>(jpeg.size());
        benchmark::DoNotOptimize(jpeg.constData());
    }
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OneSide_App)->Unit(benchmark::kMicrosecond);

// The reference: the same copy and smooth scale, then tjCompress2 as its documentation shows it.
void BM_OneSide_TurboJpegApi(benchmark::State& state)
{
    // The handle is likewise made once and reused, which matches the encoder object in the app's
    // way.
    tjhandle handle = tjInitCompress();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QImage crop = taken().copy(firstCrop);
        QImage scaled(picture, QImage::Format_ARGB32_Premultiplied);
        // A QImage made from a size has undefined pixels, and the painter blends over what is
        // there, so it is cleared first.
        scaled.fill(Qt::transparent);
        QPainter painter(&scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(picture)), crop);
        // Painting has to be finished before the pixels are read below.
        painter.end();
        // A null pointer and flags of 0 let tjCompress2 allocate the output itself; tjFree then
        // has to release it in each iteration.
        unsigned char* out = nullptr;
        unsigned long size = 0;
        // On a little-endian machine a 32-bit ARGB pixel lies in memory as B, G, R, A, which fits
        // TJPF_BGRX; the fourth byte is ignored. The pitch is given in bytes: 673 * 4 = 2692.
        tjCompress2(handle, scaled.constBits(), scaled.width(), static_cast<int>(scaled.bytesPerLine()),
            scaled.height(), TJPF_BGRX, &out, &size, TJSAMP_420, 50, 0);
        // The bytes are copied into a QByteArray before tjFree, so this way also ends with an
        // array that owns its data.
        const QByteArray jpeg(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
        tjFree(out);
        bytes = size;
        benchmark::DoNotOptimize(jpeg.constData());
    }
    tjDestroy(handle);
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OneSide_TurboJpegApi)->Unit(benchmark::kMicrosecond);

// Scales with the app's drawScaled, so it differs from the app's way only in the crop and the
// encoding. Buffer and writer are made anew each time, and that cost is included.
void BM_OneSide_QtImageWriter(benchmark::State& state)
{
    for (auto _ : state) {
        const QImage scaled = platform::media::drawScaled(taken().copy(firstCrop), picture);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "JPEG");
        writer.setQuality(50);
        writer.write(scaled);
        benchmark::DoNotOptimize(jpeg.constData());
    }
}
BENCHMARK(BM_OneSide_QtImageWriter)->Unit(benchmark::kMicrosecond);

// The parts of the app's way, to see where the time goes.
void BM_Part_Copy(benchmark::State& state)
{
    for (auto _ : state) {
        const QImage crop = platform::media::copyPixels(taken(), firstCrop);
        benchmark::DoNotOptimize(crop.constBits());
    }
}
BENCHMARK(BM_Part_Copy)->Unit(benchmark::kMicrosecond);

void BM_Part_Scale(benchmark::State& state)
{
    // Cropped once before the loop, so only the scaling is timed.
    const QImage crop = platform::media::copyPixels(taken(), firstCrop);
    for (auto _ : state) {
        const QImage scaled = platform::media::drawScaled(crop, picture);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}
BENCHMARK(BM_Part_Scale)->Unit(benchmark::kMicrosecond);

void BM_Part_Encode(benchmark::State& state)
{
    // Crop and scale happen before the loop; the time is the encoder's alone.
    const QImage scaled = platform::media::drawScaled(platform::media::copyPixels(taken(), firstCrop), picture);
    platform::media::JpegEncoder encoder(50);
    for (auto _ : state) {
        const QByteArray jpeg = encoder.encode(scaled);
        benchmark::DoNotOptimize(jpeg.constData());
    }
}
BENCHMARK(BM_Part_Encode)->Unit(benchmark::kMicrosecond);

// The encoders alone, on the same scaled picture.
void BM_Encode_TurboJpegApi(benchmark::State& state)
{
    // Prepared by the same calls as in BM_Part_Encode, so the two results can be compared
    // directly.
    const QImage scaled = platform::media::drawScaled(platform::media::copyPixels(taken(), firstCrop), picture);
    tjhandle handle = tjInitCompress();
    for (auto _ : state) {
        unsigned char* out = nullptr;
        unsigned long size = 0;
        tjCompress2(handle, scaled.constBits(), scaled.width(), static_cast<int>(scaled.bytesPerLine()),
            scaled.height(), TJPF_BGRX, &out, &size, TJSAMP_420, 50, 0);
        const QByteArray jpeg(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
        tjFree(out);
        benchmark::DoNotOptimize(jpeg.constData());
    }
    tjDestroy(handle);
}
BENCHMARK(BM_Encode_TurboJpegApi)->Unit(benchmark::kMicrosecond);

} // namespace
