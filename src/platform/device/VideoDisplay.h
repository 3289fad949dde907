#pragma once

#include <memory>

#include <QImage>
#include <QPointer>
#include <QWidget>

class QVideoSink;

namespace platform::capture {
class FrameSink;
}

namespace platform::device {

class Camera;

// The live view of a camera: it shows the camera's latest frame stretched over the whole display
// and hands that frame out for a take (a grab of a video widget is blank on some platforms). Its
// video sink comes from the capture module; without the module it stays black and has no frame.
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
    [[nodiscard]] bool hasFrame() const;
    // The frame on show; a null image while none has arrived or when it cannot be read.
    [[nodiscard]] QImage currentFrame() const;
    // None without the capture module.
    [[nodiscard]] QVideoSink* videoSink();

signals:
    // A frame came from the camera.
    void frameArrived();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<capture::FrameSink> m_frames;
    QPointer<Camera> m_camera;
};

} // namespace platform::device
