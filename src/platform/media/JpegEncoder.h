#pragma once

#include <memory>

#include <QByteArray>
#include <QImage>

namespace platform::capture {
class JpegCompressor;
}

namespace platform::media {

// Encodes bitmaps as complete JPEG files (baseline, 4:2:0) at a fixed quality of 1 to 100, with
// libjpeg-turbo in the capture module. The encoder keeps its compressor between pictures; without
// the module it makes no files.
class JpegEncoder final
{
public:
    explicit JpegEncoder(int quality);
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    [[nodiscard]] int quality() const { return m_quality; }

    // The JPEG file of the bitmap; empty for a null bitmap or when the encoder fails.
    [[nodiscard]] QByteArray encode(const QImage& bitmap);

private:
    int m_quality;
    std::unique_ptr<capture::JpegCompressor> m_compressor;
};

} // namespace platform::media
