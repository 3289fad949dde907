#include <chrono>
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "skins/Assets.h"
#include "skins/LoginBackground.h"

// bench_background's helper: draws the sign-in background once, as a process's first frame does, into
// a cleared frame of the offscreen backing store's format, and prints how long that took in
// microseconds. "painted" draws it as the screens do, "decoded" from its PNG.
int main(int argc, char** argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "painted") != 0 && std::strcmp(argv[1], "decoded") != 0)) {
        std::fputs("usage: bench_background_once painted|decoded\n", stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool painted = std::strcmp(argv[1], "painted") == 0;
    const platform::ui::PictureSource decoded = platform::ui::MultiDensitySource {
        Assets::path(u"FondoLogin160"), Assets::path(u"FondoLogin240"), Assets::path(u"FondoLogin320")};
    QImage frame(loginBackgroundSize240, QImage::Format_RGB32);
    frame.fill(Qt::black);
    const auto start = std::chrono::steady_clock::now();
    {
        QPainter painter(&frame);
        if (painted)
            paintLoginBackground(painter, frame.size(), QRectF(frame.rect()));
        else
            decoded.draw(painter, frame.rect(), platform::ui::DensityClass::Dpi240, platform::ui::PictureFill::Cover);
    }
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    std::printf("%.1f\n", took.count());
    return 0;
}
