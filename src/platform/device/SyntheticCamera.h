#pragma once

#include <chrono>
#include <optional>

#include <QImage>
#include <QTimer>

#include "platform/device/Camera.h"
#include "platform/device/SampleScene.h"

namespace platform::device {

// A camera that films a sample cheque lying on a dark desk (SampleScene), for the demo on a machine
// without a camera and for tests, under the conditions it is given: by default the plain scene. With a
// frame interval it sends a frame at that rate while attached; without one (tests) a frame goes out
// only when deliverFrame() is called.
class SyntheticCamera final : public Camera
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyntheticCamera)

public:
    using Conditions = SampleScene::Conditions;

    explicit SyntheticCamera(
        std::optional<std::chrono::milliseconds> frameInterval = std::nullopt, const Conditions& conditions = {});
    ~SyntheticCamera() override;

    [[nodiscard]] std::vector<CaptureMode> offeredModes() const override;

    // One frame of the current mode to the attached sink; false when it is attached to none.
    bool deliverFrame();
    [[nodiscard]] int framesDelivered() const { return m_delivered; }

    // What it films from the next frame on.
    void setConditions(const Conditions& conditions);
    [[nodiscard]] const Conditions& conditions() const { return m_conditions; }

    // The plain scene, at a size.
    [[nodiscard]] static QImage sampleCheque(QSize size);

    // Filming conditions as the demo names them (TRUNEL_DEMO_SCENE): words joined by commas, each a
    // condition and its figure: "turned10" (degrees, clockwise; "turned-3"), "blurred2" (sigma in the
    // frame's pixels), "scaled0.7", "movedX:Y" (shares of the frame), "exposed-2" (stops), "dark" (two
    // stops under), "bright" (one and a half over), "clutter", "nocheque"; "" or "plain" for the plain
    // scene. None for a word it does not know.
    [[nodiscard]] static std::optional<Conditions> conditionsNamed(const QString& text);

protected:
    void applyMode(CaptureMode mode) override;
    void applySink(QVideoSink* sink) override;

private:
    [[nodiscard]] QSize frameSize() const;

    std::optional<QTimer> m_timer;
    Conditions m_conditions;
    QImage m_scene; // drawn once per mode and conditions
    int m_delivered = 0;
};

} // namespace platform::device
