#include "platform/capture/module/TurboJpegCompressor.h"

#include <turbojpeg.h>

namespace platform::capture {

TurboJpegCompressor::TurboJpegCompressor()
    : m_handle(tjInitCompress())
{ }

TurboJpegCompressor::~TurboJpegCompressor()
{
    if (m_handle)
        tjDestroy(m_handle);
}

QByteArray TurboJpegCompressor::compress(const QImage& bitmap, int quality)
{
    if (bitmap.isNull() || !m_handle)
        return {};
    QImage pixels = bitmap;
    int format = TJPF_BGRX; // ARGB32 in memory on a little-endian machine; JPEG has no alpha
    switch (pixels.format()) {
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB32:
        break;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied:
        format = TJPF_RGBX;
        break;
    default:
        pixels.convertTo(QImage::Format_ARGB32_Premultiplied);
        break;
    }
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
        if (format == TJPF_BGRX)
            format = TJPF_XRGB;
    }
    // Compress into the compressor's own buffer, sized once for the worst case, then copy out only the file.
    // The size call answers -1 for a size it cannot encode.
    const unsigned long bound = tjBufSize(pixels.width(), pixels.height(), TJSAMP_420);
    if (bound == static_cast<unsigned long>(-1))
        return {};
    if (m_buffer.size() < bound)
        m_buffer.resize(bound);
    unsigned char* out = m_buffer.data();
    unsigned long size = bound;
    const int rc = tjCompress2(m_handle, pixels.constBits(), pixels.width(), static_cast<int>(pixels.bytesPerLine()),
        pixels.height(), format, &out, &size, TJSAMP_420, quality, TJFLAG_NOREALLOC);
    if (rc != 0)
        return {};
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
}

} // namespace platform::capture
