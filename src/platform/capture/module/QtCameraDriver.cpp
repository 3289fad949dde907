/*
 * Joins one camera to a capture session that feeds a sink owned by the caller. Setting a sink
 * starts the camera and clearing it stops the camera, while errors go to a handler that can be set
 * or replaced later.
 */
#include "platform/capture/module/QtCameraDriver.h"

#include <QCameraDevice>

namespace platform::capture {

QtCameraDriver::QtCameraDriver(const QCameraDevice& device)
    : m_camera(device)
{
    m_session.setCamera(&m_camera);
    QObject::connect(&m_camera, &QCamera::errorOccurred, &m_camera, [this](QCamera::Error error, const QString& text) {
        // The handler is looked up at each error, so none is needed at connection time.
        if (error != QCamera::NoError && m_onError)
            m_onError(text.isEmpty() ? QStringLiteral("camera error %1").arg(int(error)) : text);
    });
}

QtCameraDriver::~QtCameraDriver()
{
    m_camera.stop();
    m_session.setVideoSink(nullptr);
}

std::vector<device::CaptureMode> QtCameraDriver::offeredModes() const
{
    std::vector<device::CaptureMode> modes;
    for (const QCameraFormat& f : m_camera.cameraDevice().videoFormats())
        modes.push_back({f.resolution().width(), f.resolution().height(), f.maxFrameRate()});
    return modes;
}

void QtCameraDriver::applyMode(device::CaptureMode mode)
{
    for (const QCameraFormat& f : m_camera.cameraDevice().videoFormats()) {
        // Pixel format is not compared: of two formats with equal size and rate, the first is
        // taken. Without a match the camera keeps its current format.
        if (f.resolution() == QSize(mode.width, mode.height) && qFuzzyCompare(double(f.maxFrameRate()), mode.fps)) {
            m_camera.setCameraFormat(f);
            return;
        }
    }
}

void QtCameraDriver::setErrorHandler(std::function<void(const QString& detail)> handler)
{
    m_onError = std::move(handler);
}

void QtCameraDriver::applySink(QVideoSink* sink)
{
    // The sink is in place before the start, so the first frames have somewhere to go.
    m_session.setVideoSink(sink);
    if (sink)
        m_camera.start();
    else
        m_camera.stop();
}

} // namespace platform::capture
