#pragma once

#include <optional>

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace platform::media {

// Bitmaps are QImages in the premultiplied ARGB format, so copies, scaled drawing and the JPEG
// encoder never convert pixels.
inline constexpr QImage::Format bitmapFormat = QImage::Format_ARGB32_Premultiplied;

// Why drawing into a bitmap failed, as the screens report it: a name and a message.
struct DrawError
{
    QString name;
    QString message;
};

// A new bitmap of the size, filled with transparent black; a null image for an empty size.
[[nodiscard]] QImage newBitmap(QSize size);

// A new bitmap of the rectangle's size holding the source's pixels of that rectangle at (0, 0);
// where the rectangle leaves the source the pixels stay transparent.
[[nodiscard]] QImage copyPixels(const QImage& source, const QRect& rect);

// The source drawn with smoothing into a new bitmap of the target size, with independent horizontal
// and vertical factors (proportions are not kept). A null source gives a transparent bitmap.
[[nodiscard]] QImage drawScaled(const QImage& source, QSize target);

// Draws the source stretched over the whole target bitmap, with smoothing. Fails for a source that
// cannot be read; the target keeps what was drawn before.
std::optional<DrawError> drawStretched(QImage& target, const QImage& source);

} // namespace platform::media
