#include "platform/vision/SideCheck.h"

#include <algorithm>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/vision/GreyPicture.h"

namespace platform::vision {

namespace {

// Laplacian energy over gradient energy: how narrow the picture's edges are, whatever its contrast or
// how much print it holds.
double edgeSharpness(const cv::Mat& grey)
{
    // 16-bit differences hold every 8-bit Laplacian and gradient; the sums of squares are taken as norms
    // rather than through squared copies.
    const double pixels = static_cast<double>(grey.total());
    cv::Mat laplacian;
    cv::Laplacian(grey, laplacian, CV_16S);
    const double mean = cv::mean(laplacian)[0];
    const double variance = std::max(0.0, cv::norm(laplacian, cv::NORM_L2SQR) / pixels - mean * mean);
    cv::Mat dx;
    cv::Mat dy;
    cv::Sobel(grey, dx, CV_16S, 1, 0, 1); // the two neighbours' difference: twice the derivative
    cv::Sobel(grey, dy, CV_16S, 0, 1, 1);
    const double gradient = (cv::norm(dx, cv::NORM_L2SQR) + cv::norm(dy, cv::NORM_L2SQR)) / (4 * pixels);
    return gradient > 0 ? variance / gradient : 0;
}

// The share of the side that its largest light region covers, print and all: the cheque's paper
// against a darker desk. An even side shows no edge of a cheque, so it is taken as all cheque (the
// blur finding speaks for it).
double chequeCoverage(const cv::Mat& grey)
{
    cv::Mat smooth;
    cv::GaussianBlur(grey, smooth, cv::Size(5, 5), 0);
    const Halves halves = splitHalves(smooth);
    if (halves.contrast < minCoverageContrast)
        return 1;
    std::vector<std::vector<cv::Point>> regions;
    cv::findContours(halves.light, regions, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    double largest = 0;
    for (const auto& region : regions)
        largest = std::max(largest, cv::contourArea(region));
    // A region that reaches every edge is traced through the outer pixels' centres.
    return std::min(1.0, largest / (static_cast<double>(grey.cols - 1) * (grey.rows - 1)));
}

SideCheck measured(const QImage& side)
{
    SideCheck check;
    if (side.isNull() || std::min(side.width(), side.height()) < minSidePixels) {
        check.unreadable = true;
        return check;
    }
    const cv::Mat grey = greyCopy(side, QSize(sentWidth, sentHeight));
    if (grey.empty()) {
        check.unreadable = true;
        return check;
    }

    const double pixels = static_cast<double>(grey.total());
    check.meanLuminance = cv::mean(grey)[0];
    check.darkShare = cv::countNonZero(grey <= darkLevel) / pixels;
    check.brightShare = cv::countNonZero(grey >= brightLevel) / pixels;
    check.tooDark = check.meanLuminance < minMeanLuminance || check.darkShare > maxClippedShare;
    check.tooBright = check.meanLuminance > maxMeanLuminance || check.brightShare > maxClippedShare;

    check.sharpness = edgeSharpness(grey);
    check.blurred = check.sharpness < minSharpness;

    check.coverage = chequeCoverage(grey);
    check.chequeTooSmall = check.coverage < minCoverage;
    return check;
}

} // namespace

SideCheck checkSide(const QImage& side)
{
    try {
        return measured(side);
    } catch (const cv::Exception& e) { // a fault of ours; the side goes as the clerk accepted it
        qCWarning(lcVision) << "side not checked:" << e.what();
        SideCheck check;
        check.unreadable = true;
        return check;
    }
}

} // namespace platform::vision
