#pragma once

#include <memory>

#include <QCamera>
#include <QMediaCaptureSession>

#include "platform/device/Camera.h"

namespace platform::device {

// The system's default camera through Qt Multimedia. Qt has no quality knob for a live view: the
// quality request is kept, and the mode is what sets the picture's detail.
class SystemCamera final : public Camera
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemCamera)

public:
    // None when the system has no camera.
    [[nodiscard]] static std::unique_ptr<SystemCamera> openDefault();
    ~SystemCamera() override;

    [[nodiscard]] std::vector<CaptureMode> offeredModes() const override;

protected:
    void applyMode(CaptureMode mode) override;
    void applySink(QVideoSink* sink) override;

private:
    explicit SystemCamera(const QCameraDevice& device);

    QCamera m_camera;
    QMediaCaptureSession m_session;
};

} // namespace platform::device
