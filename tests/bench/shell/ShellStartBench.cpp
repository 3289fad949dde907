#include <memory>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QImage>
#include <QPixmapCache>

#include <benchmark/benchmark.h>

#include "Trunel.h"
#include "platform/ui/ApplicationServices.h"
#include "platform/ui/Stage.h"

namespace {

// From nothing to the first screen drawn: services, stage, shell, first screen, one rendered frame.
// The picture cache is emptied each time so every start decodes what it shows.
void BM_ShellColdStartToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        QPixmapCache::clear();
        platform::ui::ApplicationServices services(platform::ui::ApplicationServices::Options::manual());
        platform::ui::Stage stage(services.device());
        stage.setApplication(std::make_unique<Trunel>(services));
        stage.show();
        QCoreApplication::processEvents();
        const QImage frame = stage.grab().toImage();
        benchmark::DoNotOptimize(frame.constBits());
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0; // the whole process, Qt included
}
BENCHMARK(BM_ShellColdStartToFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace
