#pragma once

#include <QDebug>
#include <QImage>
#include <QRect>

namespace platform::vision {

// The cheque found in a still: the largest four-sided shape of about a cheque's proportions, and its
// bounding rectangle in the still's pixels, which the screen sets the crop to.
struct ChequeEdges
{
    enum class Outcome {
        Found, // square enough to the guide: bounds is the crop to set
        Turned, // found, but turned too far for a rectangular crop to hold only the cheque
        NoCheque, // nothing of a cheque's shape, proportions and size
        NoPicture, // a null still, or one too small to look in
    };

    Outcome outcome = Outcome::NoPicture;
    QRect bounds; // in the still; also given when Turned, for the log
    double turnDegrees = 0; // the long side's angle to the horizontal, clockwise positive
    double proportions = 0; // the long side over the short one
    double share = 0; // of the still's area the shape covers

    [[nodiscard]] bool found() const { return outcome == Outcome::Found; }
};

// A sent cheque is 673:302 (2.23); real ones run about 2.2 to 2.4. The band is wider to allow for a
// camera a little off square above the desk.
inline constexpr double minChequeProportions = 1.9;
inline constexpr double maxChequeProportions = 2.7;
// A cheque framed to be read fills a good part of the view; a phone or a card on the desk does not.
inline constexpr double minChequeShare = 0.12;
// A crop square to the still around a cheque turned by 3 degrees holds thin wedges of desk; around one
// turned by 10, about a third of it is desk: the clerk is asked to straighten it instead.
inline constexpr double maxTurnDegrees = 4.5;
// The still is searched in a copy this wide (the height in proportion; a portrait still this high).
inline constexpr int edgesWorkingWidth = 1280;

// Any size and pixel layout; runs on the calling thread in a few milliseconds (bench_media).
[[nodiscard]] ChequeEdges findChequeEdges(const QImage& still);

// For the log; inline, so that code which only holds the result need not link the library.
inline QDebug operator<<(QDebug debug, const ChequeEdges& edges)
{
    const QDebugStateSaver saver(debug);
    static constexpr const char* names[] = {"found", "turned", "no cheque", "no picture"};
    debug.nospace() << "ChequeEdges(" << names[static_cast<int>(edges.outcome)] << ", bounds " << edges.bounds
                    << ", turn " << edges.turnDegrees << " deg, proportions " << edges.proportions << ", share "
                    << edges.share << ')';
    return debug;
}

} // namespace platform::vision
