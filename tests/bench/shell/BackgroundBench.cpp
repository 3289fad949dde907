#include <cstdio>
#include <string>

#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <benchmark/benchmark.h>

#include "skins/Assets.h"
#include "skins/LoginBackground.h"

// The sign-in background into a frame of the offscreen backing store's format, as a 240 dpi screen
// shows it: from the decoded PNG (the anchor, each figure's "decoded" row), drawn as it shows
// ("painted"), and drawn into the copy a screen keeps once it draws it whole a second time ("kept").
// A process's first frame decodes the PNG; later frames draw the cached pixmap. A typed character
// repaints the user name field's area alone. The first drawing of a fresh process costs more than any
// later one (the engine's tables, Qt's thread pool if a fill hands spans to it): it is timed apart, in
// a helper process started for each iteration.

namespace {

using platform::ui::DensityClass;
using platform::ui::PictureFill;
using platform::ui::PictureSource;

enum class Kind { Decoded, Painted, Kept };
const char* const kindNames[] = {"decoded", "painted", "kept"};

const PictureSource& decoded()
{
    static const PictureSource files = platform::ui::MultiDensitySource {
        Assets::path(u"FondoLogin160"), Assets::path(u"FondoLogin240"), Assets::path(u"FondoLogin320")};
    return files;
}

void drawInto(QImage& frame, Kind kind, const QRect& clip)
{
    QPainter painter(&frame);
    painter.setClipRect(clip);
    if (kind == Kind::Painted)
        paintLoginBackground(painter, frame.size(), QRectF(clip));
    else if (kind == Kind::Kept)
        Assets::loginBackground().draw(painter, frame.rect(), DensityClass::Dpi240, PictureFill::Cover);
    else
        decoded().draw(painter, frame.rect(), DensityClass::Dpi240, PictureFill::Cover);
}

// The first time a process shows it, from nothing: the PNG decoded, the drawing, or the kept copy made.
void BM_BackgroundFirstFrame(benchmark::State& state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    QImage frame(loginBackgroundSize240, QImage::Format_RGB32);
    drawInto(frame, kind, frame.rect()); // a whole draw before: the next one keeps a copy
    for (auto _ : state) {
        QPixmapCache::clear();
        drawInto(frame, kind, frame.rect());
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel(kindNames[state.range(0)]);
}
BENCHMARK(BM_BackgroundFirstFrame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The first drawing of a process, decoded (0) or painted (1), as the helper measures it.
void BM_BackgroundFirstInAProcess(benchmark::State& state)
{
    const char* kind = state.range(0) == 1 ? "painted" : "decoded";
    const std::string command = std::string("'") + TRUNEL_BACKGROUND_ONCE + "' " + kind;
    for (auto _ : state) {
        FILE* helper = popen(command.c_str(), "r");
        double micros = -1;
        if (!helper || std::fscanf(helper, "%lf", &micros) != 1)
            micros = -1;
        if (helper && pclose(helper) != 0)
            micros = -1;
        if (micros < 0) {
            state.SkipWithError("the helper did not draw");
            break;
        }
        state.SetIterationTime(micros / 1e6);
    }
    state.SetLabel(kind);
}
BENCHMARK(BM_BackgroundFirstInAProcess)
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Iterations(21)
    ->Unit(benchmark::kMicrosecond);

// Drawn again: range(0) 0 the whole frame, 1 the user name field's 330×72; range(1) the kind.
void BM_BackgroundRepaint(benchmark::State& state)
{
    const auto kind = static_cast<Kind>(state.range(1));
    QImage frame(loginBackgroundSize240, QImage::Format_RGB32);
    const QRect clip = state.range(0) == 1 ? QRect(75, 252, 330, 72) : frame.rect();
    drawInto(frame, kind, frame.rect());
    drawInto(frame, kind, frame.rect()); // decoded or kept before the clock starts
    for (auto _ : state) {
        drawInto(frame, kind, clip);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel(std::string(kindNames[state.range(1)]) + (state.range(0) == 1 ? " field" : " whole"));
}
BENCHMARK(BM_BackgroundRepaint)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"area", "kind"})
    ->Unit(benchmark::kMicrosecond);

} // namespace
