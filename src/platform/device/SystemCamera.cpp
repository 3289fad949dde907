/*
 * Wraps the capture backend's camera driver as a Camera, forwarding modes and sinks to it and
 * turning its error reports into the failed signal.
 */
#include "platform/device/SystemCamera.h"

#include "platform/capture/CaptureBackend.h"
#include "platform/capture/CaptureModule.h"

namespace platform::device {

std::unique_ptr<SystemCamera> SystemCamera::openDefault()
{
    capture::CaptureBackend* backend = capture::CaptureModule::backend();
    if (!backend)
        return nullptr;
    auto driver = backend->openDefaultCamera();
    if (!driver)
        return nullptr;
    // The constructor is private, so std::make_unique could not call it; the null test above
    // matters because the constructor dereferences the driver at once.
    return std::unique_ptr<SystemCamera>(new SystemCamera(std::move(driver)));
}

SystemCamera::SystemCamera(std::unique_ptr<capture::CameraDriver> driver)
    : m_driver(std::move(driver))
{
    // The driver lives no longer than this camera, so the handler never outlives it.
    m_driver->setErrorHandler([this](const QString& detail) { emit failed(detail); });
}

SystemCamera::~SystemCamera() = default;

std::vector<CaptureMode> SystemCamera::offeredModes() const
{
    return m_driver->offeredModes();
}

void SystemCamera::applyMode(CaptureMode mode)
{
    m_driver->applyMode(mode);
}

void SystemCamera::applySink(QVideoSink* sink)
{
    m_driver->applySink(sink);
}

} // namespace platform::device
