/*
 * Carries a picture from the take through the crop to a side's JPEG file, with m_cropEncoded
 * telling encode() when there is nothing new to do.
 */
#include "views/capture/SidePictures.h"

#include "platform/media/Bitmaps.h"

void SidePictures::setTaken(QImage picture)
{
    m_taken = std::move(picture);
    // The old rectangle belonged to the previous picture; the old crop stays until the next cut.
    m_cut = {};
}

bool SidePictures::cut(const QRect& rect)
{
    if (m_taken.isNull() || rect.width() < 1 || rect.height() < 1)
        return false;
    m_crop = platform::media::copyPixels(m_taken, rect);
    m_cut = rect;
    // Otherwise encode() would return early and keep the previous file.
    m_cropEncoded = false;
    return true;
}

QImage SidePictures::cutPicture() const
{
    return platform::media::copyPixels(m_taken, m_cut);
}

QImage SidePictures::scaled() const
{
    return platform::media::drawScaled(m_crop, QSize(pictureWidth, pictureHeight));
}

void SidePictures::encode(Side side)
{
    if (m_cropEncoded)
        return;
    m_crop = scaled();
    (side == Side::Front ? m_front : m_back) = m_jpeg.encode(m_crop);
    m_cropEncoded = true;
}

QImage SidePictures::preview()
{
    return QImage::fromData(m_jpeg.encode(m_crop), "JPEG");
}

void SidePictures::dropPictures()
{
    m_front.reset();
    m_back.reset();
}
