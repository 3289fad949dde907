#pragma once

#include <QImage>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

namespace platform::device {

class Camera;

// The live view of a camera: it shows the camera's latest frame stretched over the whole display
// and hands that frame out for a take (a grab of a video widget is blank on some platforms).
class VideoDisplay final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VideoDisplay)

public:
    explicit VideoDisplay(QWidget* parent = nullptr);
    ~VideoDisplay() override;

    // The camera, or none, whose frames this shows.
    void attachCamera(Camera* camera);
    [[nodiscard]] Camera* camera() const { return m_camera.data(); }

    // Whether a frame has arrived.
    [[nodiscard]] bool hasFrame() const { return m_sink.videoFrame().isValid(); }
    // The frame on show; a null image while none has arrived or when it cannot be read.
    [[nodiscard]] QImage currentFrame() const;
    [[nodiscard]] QVideoSink* videoSink() { return &m_sink; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoSink m_sink;
    QPointer<Camera> m_camera;
    mutable QImage m_frameImage; // the sink's frame, converted once
    mutable bool m_frameImageValid = false;
    QImage m_shown; // the frame at the display's size
    qint64 m_shownKey = 0;
};

} // namespace platform::device
