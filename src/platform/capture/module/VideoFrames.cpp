#include "platform/capture/module/VideoFrames.h"

#include <cstring>

#include <QVideoFrame>
#include <QVideoFrameFormat>

namespace platform::capture {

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

SinkFrames::SinkFrames(std::function<void()> frameChanged)
    : m_frameChanged(std::move(frameChanged))
{
    QObject::connect(&m_sink, &QVideoSink::videoFrameChanged, &m_sink, [this] {
        m_imageValid = false;
        m_image = {};
        if (m_frameChanged)
            m_frameChanged();
    });
}

QImage SinkFrames::currentFrame() const
{
    if (!m_imageValid) {
        m_image = imageOf(m_sink.videoFrame());
        m_imageValid = true;
    }
    return m_image;
}

bool sendFrame(QVideoSink* sink, const QImage& image)
{
    if (!sink || image.isNull())
        return false;
    // BGRX in memory on a little-endian machine, as a camera's frames carry it.
    const QImage pixels = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    QVideoFrame frame(QVideoFrameFormat(pixels.size(), QVideoFrameFormat::Format_BGRX8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return false;
    const auto rowBytes = static_cast<std::size_t>(pixels.width()) * 4;
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(
            frame.bits(0) + static_cast<qsizetype>(y) * frame.bytesPerLine(0), pixels.constScanLine(y), rowBytes);
    frame.unmap();
    sink->setVideoFrame(frame);
    return true;
}

} // namespace platform::capture
