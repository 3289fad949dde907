#pragma once

#include <memory>

#include "platform/device/Camera.h"

namespace platform::capture {
class CameraDriver;
}

namespace platform::device {

// The system's default camera through Qt Multimedia, in the capture module. Qt has no quality knob
// for a live view: the quality request is kept, and the mode is what sets the picture's detail.
class SystemCamera final : public Camera
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemCamera)

public:
    // None when the system has no camera or the capture module cannot be loaded.
    [[nodiscard]] static std::unique_ptr<SystemCamera> openDefault();
    ~SystemCamera() override;

    [[nodiscard]] std::vector<CaptureMode> offeredModes() const override;

protected:
    void applyMode(CaptureMode mode) override;
    void applySink(QVideoSink* sink) override;

private:
    explicit SystemCamera(std::unique_ptr<capture::CameraDriver> driver);

    std::unique_ptr<capture::CameraDriver> m_driver;
};

} // namespace platform::device
