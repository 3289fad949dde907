#pragma once

#include <QCamera>
#include <QMediaCaptureSession>

#include "platform/capture/CaptureBackend.h"

namespace platform::capture {

// The system's default camera through Qt Multimedia. Qt has no quality knob for a live view: the
// mode is what sets the picture's detail.
class QtCameraDriver final : public CameraDriver
{
public:
    explicit QtCameraDriver(const QCameraDevice& device);
    ~QtCameraDriver() override;
    QtCameraDriver(const QtCameraDriver&) = delete;
    QtCameraDriver& operator=(const QtCameraDriver&) = delete;

    [[nodiscard]] std::vector<device::CaptureMode> offeredModes() const override;
    void applyMode(device::CaptureMode mode) override;
    void applySink(QVideoSink* sink) override;
    void setErrorHandler(std::function<void(const QString& detail)> handler) override;

private:
    QCamera m_camera;
    QMediaCaptureSession m_session;
    std::function<void(const QString& detail)> m_onError;
};

} // namespace platform::capture
