#pragma once

#include <vector>

#include "platform/capture/CaptureBackend.h"

namespace platform::capture {

// libjpeg-turbo's compressor, kept between pictures with a buffer for the worst case of the last size.
class TurboJpegCompressor final : public JpegCompressor
{
public:
    TurboJpegCompressor();
    ~TurboJpegCompressor() override;
    TurboJpegCompressor(const TurboJpegCompressor&) = delete;
    TurboJpegCompressor& operator=(const TurboJpegCompressor&) = delete;

    [[nodiscard]] QByteArray compress(const QImage& bitmap, int quality) override;

private:
    void* m_handle = nullptr; // tjhandle
    std::vector<unsigned char> m_buffer;
};

} // namespace platform::capture
