#include "platform/device/VideoDisplay.h"

#include <QPainter>
#include <QVideoFrame>

#include "platform/device/Camera.h"

namespace platform::device {

VideoDisplay::VideoDisplay(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this] {
        m_frameImageValid = false;
        update();
    });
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
        camera->attach(&m_sink);
}

QImage VideoDisplay::currentFrame() const
{
    if (!m_frameImageValid) {
        const QVideoFrame frame = m_sink.videoFrame();
        m_frameImage = frame.isValid() ? frame.toImage() : QImage();
        m_frameImageValid = true;
    }
    return m_frameImage;
}

void VideoDisplay::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QImage frame = currentFrame();
    if (frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), frame);
}

} // namespace platform::device
