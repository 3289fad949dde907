#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "platform/device/CaptureMode.h"
#include "platform/vision/ChequeEdges.h"
#include "platform/vision/SideCheck.h"

class QVideoSink;

// The camera, JPEG and vision side of the app (Qt Multimedia with its audio stack, libjpeg-turbo,
// OpenCV) lives in a module of its own that the program loads when the capture screen first needs it,
// so that starting the app loads none of it. These interfaces are all that passes between the two: the
// module implements them, and the app's camera, video display, JPEG encoder and capture screen use
// nothing else of it. The vision results are plain structs whose headers speak Qt only.
namespace platform::capture {

// One system camera.
class CameraDriver
{
public:
    virtual ~CameraDriver() = default;
    [[nodiscard]] virtual std::vector<device::CaptureMode> offeredModes() const = 0;
    virtual void applyMode(device::CaptureMode mode) = 0;
    // Frames go to the sink from now on; nullptr stops the camera.
    virtual void applySink(QVideoSink* sink) = 0;
    // Called on the GUI thread whenever the camera fails (busy, access denied, unplugged), with the
    // system's description; it delivers no more frames then.
    virtual void setErrorHandler(std::function<void(const QString& detail)> handler) = 0;
};

// A video sink and the latest frame it was given.
class FrameSink
{
public:
    virtual ~FrameSink() = default;
    [[nodiscard]] virtual QVideoSink* sink() = 0;
    [[nodiscard]] virtual bool hasFrame() const = 0;
    // The latest frame as an image, converted once per frame; a null image while none has come or
    // when it cannot be read.
    [[nodiscard]] virtual QImage currentFrame() const = 0;
};

class JpegCompressor
{
public:
    virtual ~JpegCompressor() = default;
    // A complete JPEG file (baseline, 4:2:0) of a bitmap at a quality of 1 to 100; empty when it
    // cannot be encoded.
    [[nodiscard]] virtual QByteArray compress(const QImage& bitmap, int quality) = 0;
};

class CaptureBackend
{
public:
    // The system's default camera; none when it has no camera.
    [[nodiscard]] virtual std::unique_ptr<CameraDriver> openDefaultCamera() = 0;
    // A sink on the calling thread; frameChanged runs there for every frame it is given.
    [[nodiscard]] virtual std::unique_ptr<FrameSink> newFrameSink(std::function<void()> frameChanged) = 0;
    // Gives the sink a video frame holding the image's pixels; false when the frame cannot be made.
    virtual bool sendFrame(QVideoSink* sink, const QImage& image) = 0;
    [[nodiscard]] virtual std::unique_ptr<JpegCompressor> newJpegCompressor() = 0;
    // The cheque found in a still, and the look at an accepted side (platform/vision); from any thread.
    [[nodiscard]] virtual vision::ChequeEdges findChequeEdges(const QImage& still) const = 0;
    [[nodiscard]] virtual vision::SideCheck checkSide(const QImage& side) const = 0;

protected:
    ~CaptureBackend() = default; // the module's own, for the life of the process
};

// Raised whenever these interfaces change, so that a module built for others is refused.
inline constexpr int backendVersion = 3;

// The module's one exported function, extern "C": its backend, or nullptr when the version asked
// for is not the one it was built for.
using BackendEntry = CaptureBackend* (*)(int version);
inline constexpr char backendEntryName[] = "ovrana_capture_backend";

} // namespace platform::capture
