#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <QImage>

#include "platform/vision/ChequeEdges.h"
#include "platform/vision/SideCheck.h"

// Any picture, of any size and pixel layout, gets an answer that holds together: edges inside the
// still and square enough when found, shares between 0 and 1, and a check whose findings match it.
namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool share(double value)
{
    return value >= 0 && value <= 1;
}

const QImage::Format layouts[] = {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
    QImage::Format_Grayscale8, QImage::Format_RGB888, QImage::Format_Indexed8, QImage::Format_Mono,
    QImage::Format_RGBA64, QImage::Format_Grayscale16};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    // Two bytes a side (up to 640 px), one for the layout, then the pixels, repeated to fill the picture.
    const int width = 1 + (data[0] | data[1] << 8) % 640;
    const int height = 1 + (data[2] | data[3] << 8) % 640;
    const QImage::Format layout = layouts[data[4] % std::size(layouts)];
    data += 5;
    size -= 5;
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::size_t at = size ? (static_cast<std::size_t>(y) * width + x) * 3 % size : 0;
            row[x] = size ? qRgb(data[at], data[(at + 1) % size], data[(at + 2) % size]) : qRgb(0, 0, 0);
        }
    }
    picture = picture.convertToFormat(layout);

    const auto edges = platform::vision::findChequeEdges(picture);
    check(picture.rect().contains(edges.bounds) || edges.bounds.isNull());
    if (edges.found())
        check(!edges.bounds.isEmpty() && std::abs(edges.turnDegrees) <= platform::vision::maxTurnDegrees);
    check(share(edges.share));

    const auto side = platform::vision::checkSide(picture);
    check(share(side.darkShare) && share(side.brightShare) && share(side.coverage));
    check(side.meanLuminance >= 0 && side.meanLuminance <= 255 && side.sharpness >= 0);
    return 0;
}
