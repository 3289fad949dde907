#include "platform/device/VideoDisplay.h"

#include <QPainter>

#include "platform/capture/CaptureBackend.h"
#include "platform/capture/CaptureModule.h"
#include "platform/device/Camera.h"

namespace platform::device {

VideoDisplay::VideoDisplay(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (capture::CaptureBackend* backend = capture::CaptureModule::backend()) {
        m_frames = backend->newFrameSink([this] {
            update();
            emit frameArrived();
        });
    }
}

VideoDisplay::~VideoDisplay()
{
    attachCamera(nullptr);
}

void VideoDisplay::attachCamera(Camera* camera)
{
    if (camera == m_camera.data())
        return;
    if (Camera* previous = m_camera.data())
        previous->attach(nullptr);
    m_camera = camera;
    if (camera)
        camera->attach(videoSink());
}

bool VideoDisplay::hasFrame() const
{
    return m_frames && m_frames->hasFrame();
}

QImage VideoDisplay::currentFrame() const
{
    return m_frames ? m_frames->currentFrame() : QImage();
}

QVideoSink* VideoDisplay::videoSink()
{
    return m_frames ? m_frames->sink() : nullptr;
}

void VideoDisplay::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QImage frame = currentFrame();
    if (frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Each frame is painted once, straight at the display's size: a scaled copy first would cost a
    // new picture and a second pass over its pixels every frame.
    painter.drawImage(QRectF(rect()), frame);
}

} // namespace platform::device
