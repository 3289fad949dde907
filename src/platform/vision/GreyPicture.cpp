/*
 * Turns Qt pictures into grey OpenCV matrices and splits those into light and dark parts for the
 * cheque search and the side check. Callers fix the size first, through fittedSize or as
 * constants, then greyCopy converts, reduces to luminance and scales. The functions share no
 * state, and the matrix greyCopy returns owns its pixels, so the QImage may go away.
 */
#include "platform/vision/GreyPicture.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace platform::vision {

Q_LOGGING_CATEGORY(lcVision, "ovrana.vision", QtCriticalMsg)

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "32-bit QImage pixels are read as BGRA bytes");

QSize fittedSize(QSize picture, int side, bool enlarge)
{
    if (picture.isEmpty())
        return {};
    // The longer side decides: 4000 x 3000 with side 1280 gives 0.32, so 1280 x 960.
    double factor = side / static_cast<double>(std::max(picture.width(), picture.height()));
    if (!enlarge)
        factor = std::min(factor, 1.0);
    return {std::max(1, static_cast<int>(std::lround(picture.width() * factor))),
        std::max(1, static_cast<int>(std::lround(picture.height() * factor)))};
}

cv::Mat greyCopy(const QImage& picture, QSize size)
{
    if (picture.isNull() || size.isEmpty())
        return {};
    QImage source = picture;
    switch (source.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_Grayscale8:
        break;
    default: // any other layout, non-premultiplied alpha included, through Qt's own conversion
        source = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (source.isNull())
            return {};
    }
    // The matrix only reads the image's pixels; OpenCV's constructor takes them as non-const.
    const bool grey = source.format() == QImage::Format_Grayscale8;
    // No pixels are copied here, so source must outlive this matrix. The stride is passed because
    // Qt pads rows to four bytes: a grey row 673 wide takes 676.
    const cv::Mat pixels(source.height(), source.width(), grey ? CV_8UC1 : CV_8UC4,
        const_cast<uchar*>(source.constBits()), static_cast<std::size_t>(source.bytesPerLine()));
    cv::Mat luminance;
    if (grey)
        luminance = pixels;
    else
        cv::cvtColor(pixels, luminance, cv::COLOR_BGRA2GRAY);
    // Without a resize a grey matrix still points into source, which ends with this call, hence
    // the clone; cvtColor's output has its own memory.
    if (luminance.cols == size.width() && luminance.rows == size.height())
        return grey ? luminance.clone() : luminance;
    cv::Mat scaled;
    cv::resize(luminance, scaled, cv::Size(size.width(), size.height()), 0, 0,
        size.width() < luminance.cols ? cv::INTER_AREA : cv::INTER_LINEAR);
    return scaled;
}

Halves splitHalves(const cv::Mat& grey)
{
    Halves halves;
    cv::threshold(grey, halves.light, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const int lightPixels = cv::countNonZero(halves.light);
    // cv::mean over an empty mask is 0, so without this test an even picture of level 200 could
    // report a contrast of 200.
    if (lightPixels > 0 && lightPixels < static_cast<int>(grey.total()))
        halves.contrast = cv::mean(grey, halves.light)[0] - cv::mean(grey, ~halves.light)[0];
    return halves;
}

} // namespace platform::vision
