#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include "platform/ui/PictureSource.h"
#include "skins/Assets.h"

// The sign-in screen's transparent pictures from their embedded PNG to the pixmap that is drawn:
// through Qt's reader and QPixmap's conversion (the anchor, "qt"), and read by libpng straight into
// premultiplied ARGB ("libpng"), as the app reads them.

namespace {

const char* const pictures[] = {"Logo_Ovrana", "LogoMovilClaro160", "LOGO_MIRELT_SMALL", "Ingresar240_off"};

void BM_TransparentPictureToPixmap(benchmark::State& state)
{
    const QString name = QString::fromLatin1(pictures[state.range(0)]);
    QFile file(Assets::path(name));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("not embedded");
        return;
    }
    const QByteArray data = file.readAll();
    const bool ours = state.range(1) == 1;
    for (auto _ : state) {
        QImage image;
        if (ours) {
            if (!platform::ui::readRgbaPng(data, &image)) {
                state.SkipWithError("not an RGBA PNG");
                return;
            }
        } else {
            image = QImage::fromData(data, "png");
        }
        QPixmap pixmap = QPixmap::fromImage(std::move(image));
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }
    state.SetLabel(name.toStdString() + (ours ? " libpng" : " qt"));
}
BENCHMARK(BM_TransparentPictureToPixmap)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"picture", "reader"})
    ->Unit(benchmark::kMicrosecond);

} // namespace
