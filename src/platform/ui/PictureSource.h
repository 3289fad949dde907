#pragma once

#include <variant>

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

#include "platform/ui/MultiDensitySource.h"

class QPainter;

namespace platform::ui {

// Where a picture comes from: one file for every device, or one per density class. Pictures are
// decoded the first time they are drawn and kept in the pixmap cache.
class PictureSource final
{
public:
    PictureSource() = default;
    PictureSource(QString path)
        : m_source(std::move(path))
    { }
    PictureSource(MultiDensitySource sources)
        : m_source(std::move(sources))
    { }

    [[nodiscard]] bool isNull() const { return path(DensityClass::Dpi320).isEmpty(); }
    [[nodiscard]] const QString& path(DensityClass density) const;
    [[nodiscard]] QPixmap pixmap(DensityClass density) const;
    // The picture's size, read from its header when it is not decoded yet.
    [[nodiscard]] QSize size(DensityClass density) const;

    friend bool operator==(const PictureSource& a, const PictureSource& b);

private:
    std::variant<QString, MultiDensitySource> m_source;
};

// Decodes (once) and returns the picture at a path; a null pixmap when it cannot be read.
[[nodiscard]] QPixmap loadPicture(const QString& path);
// The size of the picture at a path without decoding it; empty when it cannot be read.
[[nodiscard]] QSize pictureSize(const QString& path);

// Reads an opaque 8-bit RGB PNG, not interlaced, straight into a Format_RGB888 image. False, and *out
// null, for any other PNG (alpha, transparency, palette, grey, 16 bits, interlaced) or broken data.
[[nodiscard]] bool readOpaqueRgbPng(const QByteArray& data, QImage* out);

// Draws a picture centred in an area at its own size, shrunk (proportions kept, smoothed) when it
// does not fit; never enlarged, so a picture made for the device's density stays sharp.
void drawPicture(QPainter& painter, const QRect& area, const QPixmap& picture, double opacity = 1.0);

} // namespace platform::ui
