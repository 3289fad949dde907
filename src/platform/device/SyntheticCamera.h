#pragma once

#include <chrono>
#include <optional>

#include <QImage>
#include <QTimer>

#include "platform/device/Camera.h"

namespace platform::device {

// A camera that films a sample cheque lying on a dark desk, for the demo on a machine without a
// camera and for tests. With a frame interval it sends a frame at that rate while attached; without
// one (tests) a frame goes out only when deliverFrame() is called.
class SyntheticCamera final : public Camera
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyntheticCamera)

public:
    explicit SyntheticCamera(std::optional<std::chrono::milliseconds> frameInterval = std::nullopt);
    ~SyntheticCamera() override;

    [[nodiscard]] std::vector<CaptureMode> offeredModes() const override;

    // One frame of the current mode to the attached sink; false when it is attached to none.
    bool deliverFrame();
    [[nodiscard]] int framesDelivered() const { return m_delivered; }

    // The scene it films, at a size.
    [[nodiscard]] static QImage sampleCheque(QSize size);

protected:
    void applyMode(CaptureMode mode) override;
    void applySink(QVideoSink* sink) override;

private:
    [[nodiscard]] QSize frameSize() const;

    std::optional<QTimer> m_timer;
    QImage m_scene; // drawn once per mode
    int m_delivered = 0;
};

} // namespace platform::device
