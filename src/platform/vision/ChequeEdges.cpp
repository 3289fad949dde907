#include "platform/vision/ChequeEdges.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/vision/GreyPicture.h"

namespace platform::vision {

namespace {

// Below this a still holds nothing to look for (the screen never takes one so small).
constexpr int minStillSide = 16;

struct Shape
{
    std::vector<cv::Point> outline;
    double area = 0;
    cv::RotatedRect box; // the smallest turned rectangle around its four corners
    double proportions = 0;
};

// The angle of the rotated rectangle's long side, in (-90, 90], clockwise positive (y runs down).
double longSideAngle(const cv::RotatedRect& box)
{
    cv::Point2f corner[4];
    box.points(corner);
    const cv::Point2f a = corner[1] - corner[0];
    const cv::Point2f b = corner[2] - corner[1];
    const cv::Point2f side = a.dot(a) >= b.dot(b) ? a : b;
    double degrees = std::atan2(side.y, side.x) * 180 / std::numbers::pi;
    if (degrees > 90)
        degrees -= 180;
    else if (degrees <= -90)
        degrees += 180;
    return degrees;
}

// The largest outline with four corners, convex, of a cheque's proportions and size.
std::optional<Shape> largestChequeShape(const cv::Mat& grey)
{
    // Smoothing keeps the print, the desk's grain and the sensor's noise out of the edge map. The
    // thresholds follow the contrast between the picture's light and dark halves (Otsu's split), so
    // that a dim, a bright or an out-of-focus take keeps its cheque's outline.
    cv::Mat smooth;
    cv::GaussianBlur(grey, smooth, cv::Size(5, 5), 0);
    cv::Mat sample; // the halves' levels are as well known from every fourth pixel of every fourth row
    cv::resize(
        smooth, sample, cv::Size(std::max(1, smooth.cols / 4), std::max(1, smooth.rows / 4)), 0, 0, cv::INTER_NEAREST);
    const double contrast = splitHalves(sample).contrast;
    cv::Mat edges;
    cv::Canny(smooth, edges, std::max(4.0, 0.15 * contrast), std::max(8.0, 0.3 * contrast));
    cv::dilate(edges, edges, cv::Mat()); // closes the outline's small gaps

    // Every outline, inner ones too: a cheque touching a card on the desk is still the inner outline
    // of the edge around both.
    std::vector<std::vector<cv::Point>> outlines;
    cv::findContours(edges, outlines, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);

    const double minArea = minChequeShare * static_cast<double>(grey.total());
    std::optional<Shape> best;
    std::vector<cv::Point> corners;
    for (auto& outline : outlines) {
        const double area = cv::contourArea(outline);
        if (area < minArea || (best && area <= best->area))
            continue;
        cv::approxPolyDP(outline, corners, 0.02 * cv::arcLength(outline, true), true);
        if (corners.size() != 4 || !cv::isContourConvex(corners))
            continue;
        const cv::RotatedRect box = cv::minAreaRect(corners);
        const double shortSide = std::min(box.size.width, box.size.height);
        if (shortSide <= 0)
            continue;
        const double proportions = std::max(box.size.width, box.size.height) / shortSide;
        if (proportions < minChequeProportions || proportions > maxChequeProportions)
            continue;
        best = Shape {std::move(outline), area, box, proportions};
    }
    return best;
}

ChequeEdges searched(const QImage& still)
{
    ChequeEdges result;
    if (still.isNull() || std::min(still.width(), still.height()) < minStillSide)
        return result;
    const cv::Mat grey = greyCopy(still, fittedSize(still.size(), edgesWorkingWidth, true));
    if (grey.empty())
        return result;
    const std::optional<Shape> shape = largestChequeShape(grey);
    if (!shape) {
        result.outcome = ChequeEdges::Outcome::NoCheque;
        return result;
    }

    result.turnDegrees = longSideAngle(shape->box);
    result.proportions = shape->proportions;
    result.share = shape->area / static_cast<double>(grey.total());
    // Back in the still's pixels, rounded outward so that the crop holds the whole outline.
    const cv::Rect box = cv::boundingRect(shape->outline);
    const double sx = static_cast<double>(still.width()) / grey.cols;
    const double sy = static_cast<double>(still.height()) / grey.rows;
    const QPoint topLeft(static_cast<int>(std::floor(box.x * sx)), static_cast<int>(std::floor(box.y * sy)));
    const QPoint end(
        static_cast<int>(std::ceil((box.x + box.width) * sx)), static_cast<int>(std::ceil((box.y + box.height) * sy)));
    result.bounds = QRect(topLeft, end - QPoint(1, 1)).intersected(still.rect());
    result.outcome
        = std::abs(result.turnDegrees) > maxTurnDegrees ? ChequeEdges::Outcome::Turned : ChequeEdges::Outcome::Found;
    return result;
}

} // namespace

ChequeEdges findChequeEdges(const QImage& still)
{
    try {
        return searched(still);
    } catch (const cv::Exception& e) { // a fault of ours, never the clerk's: the crop stays as it was
        qCWarning(lcVision) << "edges not searched:" << e.what();
        return {};
    }
}

} // namespace platform::vision
