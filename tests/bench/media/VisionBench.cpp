#include <QImage>

#include <benchmark/benchmark.h>

#include "platform/device/SampleScene.h"
#include "platform/media/Bitmaps.h"
#include "platform/media/JpegEncoder.h"
#include "platform/vision/ChequeEdges.h"
#include "platform/vision/SideCheck.h"

// The help the camera gives: the cheque's edges found in the still (searched in a copy 1,280 px wide)
// and the check of the accepted side, read against the JPEG encode of the same side (scaled to 673 by
// 302, quality 50) in the same run. The goal is one 16 ms frame for edges and check together. The
// still is what the capture screen takes (900 by 400) or a full camera frame (1920 by 862), of the
// sample cheque on a busy desk, a little moved and turned.

namespace {

const QSize picture(673, 302);

QImage still(int width)
{
    const QSize size(width, width * 400 / 900);
    QImage s = platform::media::newBitmap(size);
    const auto conditions
        = platform::device::SampleScene::Conditions().moved(0.03, -0.02).scaled(0.85).turned(2).onClutter();
    platform::media::drawStretched(s, platform::device::SampleScene::paint(size, conditions).picture);
    return s;
}

struct Take
{
    QImage still;
    QImage side; // the crop at the edges found
};

Take makeTake(int width)
{
    Take t {still(width), {}};
    t.side = platform::media::copyPixels(t.still, platform::vision::findChequeEdges(t.still).bounds);
    return t;
}

const Take& take(int width)
{
    static const Take small = makeTake(900);
    static const Take large = makeTake(1920);
    return width == 900 ? small : large;
}

void BM_Vision_Edges(benchmark::State& state)
{
    const Take& t = take(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto edges = platform::vision::findChequeEdges(t.still);
        benchmark::DoNotOptimize(edges.bounds);
    }
}
BENCHMARK(BM_Vision_Edges)->Arg(900)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Vision_CheckSide(benchmark::State& state)
{
    const Take& t = take(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto check = platform::vision::checkSide(t.side);
        benchmark::DoNotOptimize(check.sharpness);
    }
    state.counters["side_width"] = t.side.width();
}
BENCHMARK(BM_Vision_CheckSide)->Arg(900)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime();

// What one frame must hold: the button's search, then the check when the side is accepted.
void BM_Vision_EdgesAndCheck(benchmark::State& state)
{
    const Take& t = take(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto edges = platform::vision::findChequeEdges(t.still);
        const auto check = platform::vision::checkSide(platform::media::copyPixels(t.still, edges.bounds));
        benchmark::DoNotOptimize(check.sharpness);
    }
}
BENCHMARK(BM_Vision_EdgesAndCheck)->Arg(900)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: the same side scaled and encoded as it is sent.
void BM_Vision_SideJpeg(benchmark::State& state)
{
    const Take& t = take(static_cast<int>(state.range(0)));
    platform::media::JpegEncoder encoder(50);
    for (auto _ : state) {
        const QByteArray jpeg = encoder.encode(platform::media::drawScaled(t.side, picture));
        benchmark::DoNotOptimize(jpeg.constData());
    }
}
BENCHMARK(BM_Vision_SideJpeg)->Arg(900)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
