#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QVideoSink>

#include "platform/device/CaptureMode.h"
#include "platform/device/Devices.h"

namespace platform::device {

// The offered mode closest to the wanted one: the nearest size (relative differences of width and
// height), then the nearest rate. None of an empty list.
[[nodiscard]] std::optional<CaptureMode> closestMode(const std::vector<CaptureMode>& offered, CaptureMode wanted);

// A device camera. Its frames go to the video sink it is attached to; it runs only while attached.
class Camera : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Camera)

public:
    ~Camera() override;

    // The installation's default camera: the devices' stand-in when there is one, else the system's;
    // none when there is no camera or the capture module cannot be loaded.
    [[nodiscard]] static std::unique_ptr<Camera> getCamera(const Devices& devices);

    // Asks for a mode; the camera takes the closest it offers.
    void setMode(int width, int height, double fps);
    void setQuality(int bandwidth, int quality) { m_quality = {bandwidth, quality}; }

    [[nodiscard]] CaptureMode requestedMode() const { return m_requested; }
    [[nodiscard]] CaptureMode mode() const { return m_mode; }
    [[nodiscard]] CaptureQuality quality() const { return m_quality; }
    [[nodiscard]] virtual std::vector<CaptureMode> offeredModes() const = 0;

    // Frames go to the sink from now on; nullptr stops the camera.
    void attach(QVideoSink* sink);
    [[nodiscard]] QVideoSink* sink() const;

signals:
    // The camera stopped working (busy, access denied, unplugged): no more frames come. The detail is
    // the system's own words, for the log.
    void failed(const QString& detail);

protected:
    Camera() = default;
    virtual void applyMode(CaptureMode mode) = 0;
    virtual void applySink(QVideoSink* sink) = 0;

private:
    CaptureMode m_requested;
    CaptureMode m_mode;
    CaptureQuality m_quality;
    // The sink's type lives with Qt Multimedia, in the capture module: the program holds it as an
    // object it never casts (a cast would need the type's run-time information).
    QVideoSink* m_sink = nullptr; // valid while m_sinkAlive is set
    QPointer<QObject> m_sinkAlive;
};

} // namespace platform::device
