#pragma once

#include <utility>

#include <QDebug>
#include <QImage>

namespace platform::vision {

// What a look at one accepted side (the crop, before it is scaled for sending) found against it, with
// the figures behind each finding for the warning and the log. A finding never stops a send.
struct SideCheck
{
    bool unreadable = false; // no picture, or too few pixels to judge; nothing else is then measured
    bool blurred = false;
    bool tooDark = false;
    bool tooBright = false;
    bool chequeTooSmall = false; // the cheque fills too little of the crop

    double sharpness = 0; // see minSharpness
    double meanLuminance = 0; // 0 to 255
    double darkShare = 0; // of the pixels at or below darkLevel
    double brightShare = 0; // of the pixels at or above brightLevel
    double coverage = 0; // of the crop the cheque fills

    [[nodiscard]] bool passed() const { return !unreadable && !blurred && !tooDark && !tooBright && !chequeTooSmall; }
};

// Every figure is taken on a grey copy of the side at the size it is sent at, as the bank will read it,
// so that none depends on the crop's size. A side narrower or lower than minSidePixels is unreadable.
inline constexpr int sentWidth = 673;
inline constexpr int sentHeight = 302;
inline constexpr int minSidePixels = 16;

// Blur: the Laplacian's variance over the mean squared gradient, so that neither the exposure nor the
// amount of print moves it. The sample cheque reads about 3 to 5 sharp, and below 2 blurred by a sigma
// of 1 px in the 900 px still; a cheque so small in the still that it is enlarged almost twice to be
// sent reads soft as well.
inline constexpr double minSharpness = 2.3;

// Exposure: a white cheque well lit averages about 225 with its print. 75 is a stop and a half below
// that; above 245 the paper has no room left for its tint and pattern. Clipped: at or below darkLevel,
// at or above brightLevel; more than maxClippedShare of either has lost its detail.
inline constexpr int darkLevel = 5;
inline constexpr int brightLevel = 250;
inline constexpr double minMeanLuminance = 75;
inline constexpr double maxMeanLuminance = 245;
inline constexpr double maxClippedShare = 0.4;

// Coverage: the cheque should fill most of what is sent; below this the desk takes a third of the
// picture's width or height.
inline constexpr double minCoverage = 0.6;
inline constexpr double minCoverageContrast = 20; // grey levels between paper and desk

// Any size and pixel layout; runs on the calling thread in a few milliseconds (bench_media).
[[nodiscard]] SideCheck checkSide(const QImage& side);

// For the log; inline, so that code which only holds the result need not link the library.
inline QDebug operator<<(QDebug debug, const SideCheck& check)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "SideCheck(" << (check.passed() ? "passed" : "flagged");
    const std::pair<bool, const char*> findings[] = {{check.unreadable, "unreadable"}, {check.blurred, "blurred"},
        {check.tooDark, "too dark"}, {check.tooBright, "too bright"}, {check.chequeTooSmall, "cheque too small"}};
    for (const auto& [flagged, name] : findings)
        if (flagged)
            debug << ", " << name;
    debug << "; sharpness " << check.sharpness << ", mean luminance " << check.meanLuminance << ", dark "
          << check.darkShare << ", bright " << check.brightShare << ", coverage " << check.coverage << ')';
    return debug;
}

} // namespace platform::vision
