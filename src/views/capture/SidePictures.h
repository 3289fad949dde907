#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>
#include <QRect>

#include "platform/media/JpegEncoder.h"

// The pictures of the cheque being captured: the picture last taken, the current crop of it, and the
// JPEG file of each side as it is sent: whatever the crop, 673 by 302 pixels (independent horizontal
// and vertical factors, with smoothing) at quality 50.
class SidePictures final
{
public:
    static constexpr int pictureWidth = 673;
    static constexpr int pictureHeight = 302;
    static constexpr int jpegQuality = 50;

    enum class Side { Front, Back };

    void setTaken(QImage picture);
    [[nodiscard]] const QImage& taken() const { return m_taken; }

    // Cuts the rectangle out of the taken picture. False, with nothing changed, before the first take
    // or for a rectangle less than 1 by 1.
    bool cut(const QRect& rect);
    [[nodiscard]] const QImage& crop() const { return m_crop; }
    // The last rectangle cut as it lies in the taken picture, whatever became of the crop since (the
    // side's encoding replaces it by its scaled copy); null before the first cut.
    [[nodiscard]] QImage cutPicture() const;

    // The 673 by 302 copy of the current crop.
    [[nodiscard]] QImage scaled() const;

    // The side's picture from the current crop, which is replaced by its scaled copy. A crop left as
    // it was since the side was last encoded keeps the bytes it gave: scaling the scaled picture by 1
    // and encoding it again would give the same file.
    void encode(Side side);

    // The crop as its JPEG encoding shows it, for the preview; no side's picture changes.
    [[nodiscard]] QImage preview();

    [[nodiscard]] const std::optional<QByteArray>& picture(Side side) const
    {
        return side == Side::Front ? m_front : m_back;
    }
    [[nodiscard]] const std::optional<QByteArray>& front() const { return m_front; }
    [[nodiscard]] const std::optional<QByteArray>& back() const { return m_back; }

    // After a saved cheque: both sides' files go.
    void dropPictures();

private:
    QImage m_taken;
    QImage m_crop;
    QRect m_cut;
    bool m_cropEncoded = false; // m_crop is the scaled picture whose file the side holds
    std::optional<QByteArray> m_front;
    std::optional<QByteArray> m_back;
    platform::media::JpegEncoder m_jpeg {jpegQuality};
};
