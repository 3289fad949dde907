/*
 * Hands bitmaps to a compressor obtained once from the capture backend, and returns empty bytes
 * when there is none.
 */
#include "platform/media/JpegEncoder.h"

#include <algorithm>

#include "platform/capture/CaptureBackend.h"
#include "platform/capture/CaptureModule.h"

namespace platform::media {

// Out-of-range qualities are pulled in: 0 becomes 1 and 250 becomes 100.
JpegEncoder::JpegEncoder(int quality)
    : m_quality(std::clamp(quality, 1, 100))
{
    if (capture::CaptureBackend* backend = capture::CaptureModule::backend())
        m_compressor = backend->newJpegCompressor();
}

JpegEncoder::~JpegEncoder() = default;

QByteArray JpegEncoder::encode(const QImage& bitmap)
{
    if (bitmap.isNull() || !m_compressor)
        return {};
    return m_compressor->compress(bitmap, m_quality);
}

} // namespace platform::media
