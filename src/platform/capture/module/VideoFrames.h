#pragma once

#include <QVideoFrame>
#include <QVideoSink>

#include "platform/capture/CaptureBackend.h"

namespace platform::capture {

// A video sink that keeps its latest frame readable as an image.
class SinkFrames final : public FrameSink
{
public:
    explicit SinkFrames(std::function<void()> frameChanged);
    SinkFrames(const SinkFrames&) = delete;
    SinkFrames& operator=(const SinkFrames&) = delete;

    [[nodiscard]] QVideoSink* sink() override { return &m_sink; }
    [[nodiscard]] bool hasFrame() const override { return m_sink.videoFrame().isValid(); }
    [[nodiscard]] QImage currentFrame() const override;

private:
    QVideoSink m_sink;
    std::function<void()> m_frameChanged;
    mutable QImage m_image; // the sink's frame, converted once
    mutable bool m_imageValid = false;
};

// Gives the sink a frame of the image's pixels, as a camera would.
bool sendFrame(QVideoSink* sink, const QImage& image);

} // namespace platform::capture
