/*
 * Chooses the camera, settles its capture mode and hands it a sink, leaving the device's own part
 * to offeredModes(), applyMode() and applySink().
 */
#include "platform/device/Camera.h"

#include <cmath>
#include <limits>

#include "platform/device/SystemCamera.h"

namespace platform::device {

std::optional<CaptureMode> closestMode(const std::vector<CaptureMode>& offered, CaptureMode wanted)
{
    auto relative = [](double got, double want) { return want > 0 ? std::abs(got - want) / want : 0.0; };
    std::optional<CaptureMode> best;
    double bestSize = std::numeric_limits<double>::infinity();
    double bestRate = bestSize;
    for (const CaptureMode& m : offered) {
        const double size = relative(m.width, wanted.width) + relative(m.height, wanted.height);
        const double rate = relative(m.fps, wanted.fps);
        // Rate only breaks an exact tie in size: for 1280x720 at 30, 1280x720 at 15 (size 0) beats
        // 640x480 at 30 (0.5 + 0.33).
        if (size < bestSize || (size == bestSize && rate < bestRate)) {
            best = m;
            bestSize = size;
            bestRate = rate;
        }
    }
    return best;
}

Camera::~Camera() = default;

std::unique_ptr<Camera> Camera::getCamera(const Devices& devices)
{
    if (devices.camera)
        return devices.camera();
    return SystemCamera::openDefault();
}

void Camera::setMode(int width, int height, double fps)
{
    m_requested = {width, height, fps};
    // With nothing offered, the request is recorded but the current mode stays and applyMode() is
    // not called.
    if (const auto chosen = closestMode(offeredModes(), m_requested)) {
        m_mode = *chosen;
        applyMode(m_mode);
    }
}

QVideoSink* Camera::sink() const
{
    return m_sinkAlive ? m_sink : nullptr;
}

void Camera::attach(QVideoSink* sink)
{
    // Compared through sink(), so a new sink at a destroyed one's address still counts as a
    // change.
    if (sink == this->sink())
        return;
    m_sink = sink;
    m_sinkAlive = sink;
    applySink(sink);
}

} // namespace platform::device
