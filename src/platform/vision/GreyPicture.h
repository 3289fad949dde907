#pragma once

#include <QImage>
#include <QLoggingCategory>
#include <QSize>

#include <opencv2/core/mat.hpp>

// Private to trunel_vision: the one header of it that speaks OpenCV.
namespace platform::vision {

// ovrana.vision: what OpenCV refused. Off by default, as every category of the app.
Q_DECLARE_LOGGING_CATEGORY(lcVision)

// The size of the picture's copy that fits a square of the side given, proportions kept; a picture
// already inside it is enlarged only when asked. Sides are at least 1 px.
[[nodiscard]] QSize fittedSize(QSize picture, int side, bool enlarge);

// The picture's luminance as one 8-bit channel at the size given: area averaging to shrink, bilinear to
// enlarge. Transparent pixels count as black, as they are painted. Empty for a null picture or size.
[[nodiscard]] cv::Mat greyCopy(const QImage& picture, QSize size);

// A grey picture's light pixels (255 in the mask), split from its dark ones where Otsu's method puts
// the threshold, and the difference of the two halves' mean levels: 0 for an even picture.
struct Halves
{
    cv::Mat light;
    double contrast = 0;
};
[[nodiscard]] Halves splitHalves(const cv::Mat& grey);

} // namespace platform::vision
