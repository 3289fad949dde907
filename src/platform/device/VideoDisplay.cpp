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
        m_shown = {};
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

namespace {

// A frame in a format a QImage can hold is read in place, mapped for as long as the image lives;
// others go through Qt's conversion.
QImage imageOf(const QVideoFrame& source)
{
    if (!source.isValid())
        return {};
    const QImage::Format format = QVideoFrameFormat::imageFormatFromPixelFormat(source.pixelFormat());
    auto* mapped = new QVideoFrame(source);
    if (format == QImage::Format_Invalid || !mapped->map(QVideoFrame::ReadOnly)) {
        delete mapped;
        return source.toImage();
    }
    return QImage(
        mapped->bits(0), mapped->width(), mapped->height(), mapped->bytesPerLine(0), format,
        [](void* frame) {
            auto* f = static_cast<QVideoFrame*>(frame);
            f->unmap();
            delete f;
        },
        mapped);
}

} // namespace

QImage VideoDisplay::currentFrame() const
{
    if (!m_frameImageValid) {
        m_frameImage = imageOf(m_sink.videoFrame());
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
    // Scaled once per frame and size; repaints over the live view only copy it.
    if (m_shown.size() != size() || m_shownKey != frame.cacheKey()) {
        m_shown = frame.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        m_shownKey = frame.cacheKey();
    }
    painter.drawImage(QPoint(0, 0), m_shown);
}

} // namespace platform::device
