/*
 * Creates, copies and scales images in one shared pixel format, bitmapFormat. newBitmap(),
 * copyPixels() and drawScaled() return a new value, null when the requested size is empty.
 * drawStretched() paints into the caller's image instead and returns an error when either image is
 * null.
 */
#include "platform/media/Bitmaps.h"

#include <QPainter>

namespace platform::media {

QImage newBitmap(QSize size)
{
    if (size.isEmpty())
        return {};
    QImage bitmap(size, bitmapFormat);
    // A new QImage holds uninitialised pixels, and copyPixels() relies on the undrawn ones being
    // transparent.
    bitmap.fill(Qt::transparent);
    return bitmap;
}

QImage copyPixels(const QImage& source, const QRect& rect)
{
    if (rect.isEmpty())
        return {};
    // A rectangle reaching past the source takes the path below, where the part outside stays
    // transparent: one starting at x = -10 leaves ten clear columns on the left.
    if (source.format() == bitmapFormat && source.rect().contains(rect))
        return source.copy(rect); // one memcpy per row
    QImage bitmap = newBitmap(rect.size());
    QPainter painter(&bitmap);
    // Replaces pixels, alpha included, instead of blending them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), source, rect);
    return bitmap;
}

QImage drawScaled(const QImage& source, QSize target)
{
    if (target.isEmpty())
        return {};
    if (source.isNull())
        return newBitmap(target);
    if (source.size() == target)
        return source.format() == bitmapFormat ? source : source.convertToFormat(bitmapFormat);
    // A bilinear draw down to half the size; below that it would skip pixels, and the slower
    // area-averaging scale takes over.
    const bool bilinear = target.width() * 2 >= source.width() && target.height() * 2 >= source.height();
    // Both sides must keep at least half their length: 1000x800 to 500x400 is drawn bilinearly, to
    // 499x400 it comes here.
    if (!bilinear) {
        QImage scaled = source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The smooth scale may return another format than it was given.
        if (scaled.format() != bitmapFormat)
            scaled.convertTo(bitmapFormat);
        return scaled;
    }
    QImage bitmap = newBitmap(target);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(
        static_cast<double>(target.width()) / source.width(), static_cast<double>(target.height()) / source.height());
    painter.drawImage(QPoint(0, 0), source);
    return bitmap;
}

std::optional<DrawError> drawStretched(QImage& target, const QImage& source)
{
    if (target.isNull())
        return DrawError {QStringLiteral("ArgumentError"), QStringLiteral("The bitmap to draw into is empty.")};
    if (source.isNull())
        return DrawError {QStringLiteral("ArgumentError"), QStringLiteral("The picture to draw cannot be read.")};
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The default blending applies, so the target shows through where the source is transparent.
    painter.drawImage(QRectF(target.rect()), source);
    return std::nullopt;
}

} // namespace platform::media
