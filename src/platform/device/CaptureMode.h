#pragma once

namespace platform::device {

// A capture mode: frame size and rate.
struct CaptureMode
{
    int width = 0;
    int height = 0;
    double fps = 0;

    friend bool operator==(const CaptureMode&, const CaptureMode&) = default;
};

// What was asked of the picture: bandwidth in bytes a second (0: no limit) and quality 0-100.
struct CaptureQuality
{
    int bandwidth = 0;
    int quality = 0;
};

} // namespace platform::device
