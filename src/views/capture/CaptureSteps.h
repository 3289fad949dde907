#pragma once

#include <QString>

// Where the capture of one cheque stands, for the hint line that tells the user the next step.
enum class CaptureStep {
    Start, // the camera is off: start it
    Framing, // the live view shows: frame the side and take it
    Trimming, // a side is taken: trim its edges and accept it
    Checked, // the accepted side was found wanting: take it again or keep it
    Preview, // the crop is shown large
    Ready, // both sides accepted: send
    Sending,
    CameraFailed,
};

// The hint for a step; `front` says which side is being captured.
[[nodiscard]] QString captureHint(CaptureStep step, bool front);
