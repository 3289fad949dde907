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
            m_shown = {};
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
    // Scaled once per frame and size; repaints over the live view only copy it.
    if (m_shown.size() != size() || m_shownKey != frame.cacheKey()) {
        m_shown = frame.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        m_shownKey = frame.cacheKey();
    }
    painter.drawImage(QPoint(0, 0), m_shown);
}

} // namespace platform::device
