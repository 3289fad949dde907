#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <benchmark/benchmark.h>

#include "skins/Assets.h"

// The sign-in background drawn as the screens draw it, into a frame of the offscreen backing store's
// format: from the decoded PNG (the anchor, each figure's "decoded" row) against drawn as it paints.
// The first frame of a process decodes the PNG; later frames draw the cached pixmap. A typed
// character repaints the field's strip alone; the capture screen covers a landscape frame with it.

namespace {

using platform::ui::DensityClass;
using platform::ui::PictureFill;
using platform::ui::PictureSource;

enum class Kind { Decoded, Painted };

PictureSource background(Kind kind)
{
    if (kind == Kind::Painted)
        return Assets::densities(u"FondoLogin");
    return platform::ui::MultiDensitySource {
        Assets::path(u"FondoLogin160"), Assets::path(u"FondoLogin240"), Assets::path(u"FondoLogin320")};
}

void drawInto(QImage& frame, const PictureSource& source, const QRect& clip)
{
    QPainter painter(&frame);
    painter.setClipRect(clip);
    source.draw(painter, frame.rect(), DensityClass::Dpi240, PictureFill::Cover);
}

void BM_BackgroundFirstFrame(benchmark::State& state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    const PictureSource source = background(kind);
    QImage frame(480, 800, QImage::Format_RGB32);
    for (auto _ : state) {
        QPixmapCache::clear();
        drawInto(frame, source, frame.rect());
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel(kind == Kind::Painted ? "painted" : "decoded");
}
BENCHMARK(BM_BackgroundFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// range(0): 0 the whole portrait frame, 1 the sign-in form's user name field (330×72), 2 a landscape frame (800×480).
void BM_BackgroundRepaint(benchmark::State& state)
{
    const auto kind = static_cast<Kind>(state.range(1));
    const PictureSource source = background(kind);
    const bool landscape = state.range(0) == 2;
    QImage frame(landscape ? 800 : 480, landscape ? 480 : 800, QImage::Format_RGB32);
    const QRect clip = state.range(0) == 1 ? QRect(75, 252, 330, 72) : frame.rect();
    drawInto(frame, source, clip); // decoded and cached before the clock starts
    for (auto _ : state) {
        drawInto(frame, source, clip);
        benchmark::DoNotOptimize(frame.constBits());
    }
    static const char* const areas[] = {"portrait", "field", "landscape"};
    state.SetLabel(std::string(kind == Kind::Painted ? "painted " : "decoded ") + areas[state.range(0)]);
}
BENCHMARK(BM_BackgroundRepaint)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"area", "painted"})
    ->Unit(benchmark::kMicrosecond);

} // namespace
