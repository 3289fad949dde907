#include <chrono>

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "platform/ui/LayoutUnits.h"
#include "skins/ImagenFondo.h"
#include "support/RoundedPanel.h"

// The sign-in form's panel (520×500 units at 240 dpi) over a frame of the offscreen backing store's
// format: the skin's drawing (the timed figure, panel_us) and, in the same iterations, the two whole
// rounded rectangles it replaces (the anchor, rounded_us). range(0) 0: the whole panel, as the form's
// first frame paints it; 1: the user name field's 330×72 under it, as a typed character repaints it.

namespace {

using Clock = std::chrono::steady_clock;

double drawMicroseconds(QImage& frame, const QRect& area, const QRect& clip, bool skin)
{
    const platform::ui::LayoutUnits units(320, platform::ui::DensityClass::Dpi240);
    const Clock::time_point start = Clock::now();
    {
        QPainter painter(&frame);
        painter.setClipRect(clip);
        if (skin)
            ImagenFondo().paintBackground(painter, area, units);
        else
            paintAsRoundedRectangles(painter, area, units);
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void BM_PanelAgainstRoundedRectangles(benchmark::State& state)
{
    QImage frame(480, 800, QImage::Format_RGB32);
    frame.fill(QColor(14, 52, 84));
    const QRect area(45, 212, 390, 375);
    const QRect clip = state.range(0) == 0 ? area : QRect(area.left() + 30, area.top() + 39, 330, 72);
    double panel = 0;
    double rounded = 0;
    for (auto _ : state) {
        rounded += drawMicroseconds(frame, area, clip, false);
        const double once = drawMicroseconds(frame, area, clip, true);
        panel += once;
        state.SetIterationTime(once / 1e6);
        benchmark::DoNotOptimize(frame.constBits());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["panel_us"] = panel / n;
    state.counters["rounded_us"] = rounded / n;
    state.counters["panel_x"] = panel / rounded;
    state.SetLabel(state.range(0) == 0 ? "whole panel" : "under the user name field");
}
BENCHMARK(BM_PanelAgainstRoundedRectangles)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
