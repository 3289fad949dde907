/*
 * Runs the system's default camera through a Qt capture session. openDefault() gives null when
 * there is no video input. The session links the camera to the sink set by applySink(), which also
 * starts and stops it. offeredModes() and applyMode() read the same format list, so a chosen mode
 * can be traced back to a format.
 */
#include "platform/device/SystemCamera.h"

#include <QCameraDevice>
#include <QMediaDevices>

namespace platform::device {

std::unique_ptr<SystemCamera> SystemCamera::openDefault()
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull())
        return nullptr;
    return std::unique_ptr<SystemCamera>(new SystemCamera(device));
}

SystemCamera::SystemCamera(const QCameraDevice& device)
    : m_camera(device)
{
    m_session.setCamera(&m_camera);
}

SystemCamera::~SystemCamera()
{
    m_camera.stop();
    m_session.setVideoSink(nullptr);
}

std::vector<CaptureMode> SystemCamera::offeredModes() const
{
    std::vector<CaptureMode> modes;
    for (const QCameraFormat& f : m_camera.cameraDevice().videoFormats())
        modes.push_back({f.resolution().width(), f.resolution().height(), f.maxFrameRate()});
    return modes;
}

void SystemCamera::applyMode(CaptureMode mode)
{
    for (const QCameraFormat& f : m_camera.cameraDevice().videoFormats()) {
        // A CaptureMode carries no pixel format, so the first format with this size and rate is
        // taken. When none matches, the camera's format stays unchanged.
        if (f.resolution() == QSize(mode.width, mode.height) && qFuzzyCompare(double(f.maxFrameRate()), mode.fps)) {
            m_camera.setCameraFormat(f);
            return;
        }
    }
}

void SystemCamera::applySink(QVideoSink* sink)
{
    m_session.setVideoSink(sink);
    if (sink)
        m_camera.start();
    else
        m_camera.stop();
}

} // namespace platform::device
