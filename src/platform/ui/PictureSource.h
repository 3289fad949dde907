#pragma once

#include <cstdint>
#include <variant>

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include "platform/ui/MultiDensitySource.h"

class QPainter;

namespace platform::ui {

// How a picture takes an area. Fit: the whole picture, centred, shrunk (proportions kept) when it does
// not fit, never enlarged. Cover: fills the area, proportions kept, cropping what overflows.
enum class PictureFill : std::uint8_t { Fit, Cover };

// An opaque picture drawn by code rather than read from a file: for smooth artwork as large as the
// screen, whose decoded copy (1.1 MiB for a 480×800 background) would be the largest block of the
// start-up's memory. It is drawn as it shows until it is drawn whole again; then a copy is kept.
struct PaintedPicture
{
    QString name; // tells one painted picture from another
    MultiDensitySize sizes; // the picture's own size on each density class
    // Draws the picture into (0, 0, size). Only exposed can change: what lies wholly outside it may be
    // left out.
    void (*paint)(QPainter& painter, const QSize& size, const QRectF& exposed) = nullptr;
};

// Where a picture comes from: one file for every device, one per density class, or drawn when it
// shows. Files are decoded the first time they are drawn and kept in the pixmap cache.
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
    PictureSource(PaintedPicture painted)
        : m_source(std::move(painted))
    { }

    [[nodiscard]] bool isNull() const;
    // The file the density shows; empty for a painted picture.
    [[nodiscard]] const QString& path(DensityClass density) const;
    // A painted picture is drawn into a pixmap kept in the pixmap cache.
    [[nodiscard]] QPixmap pixmap(DensityClass density) const;
    // The picture's size, read from its header when it is not decoded yet.
    [[nodiscard]] QSize size(DensityClass density) const;
    // Draws the picture into an area, smoothed when it is scaled.
    void draw(QPainter& painter, const QRect& area, DensityClass density, PictureFill fill) const;

    friend bool operator==(const PictureSource& a, const PictureSource& b);

private:
    std::variant<QString, MultiDensitySource, PaintedPicture> m_source;
};

// Decodes (once) and returns the picture at a path; a null pixmap when it cannot be read.
[[nodiscard]] QPixmap loadPicture(const QString& path);
// Starts reading the built-in PNGs at these paths on a worker thread, for pictures a screen shows a
// moment later (after its first frame): their first drawing takes what was read instead of reading
// them then. Paths already decoded or being read, and any other file, are passed over.
void readAhead(const QStringList& paths);
// The size of the picture at a path without decoding it; empty when it cannot be read.
[[nodiscard]] QSize pictureSize(const QString& path);
// The size in a PNG's header (its IHDR chunk, checksum checked, within libpng's limits), read from the
// file's first 33 bytes or more; empty for anything else.
[[nodiscard]] QSize pngHeaderSize(const QByteArray& png);

// Reads an opaque 8-bit RGB PNG, not interlaced, straight into a Format_RGB888 image. False, and *out
// null, for any other PNG (alpha, transparency, palette, grey, 16 bits, interlaced) or broken data.
[[nodiscard]] bool readOpaqueRgbPng(const QByteArray& data, QImage* out);
// Reads an 8-bit RGBA PNG, not interlaced, into a Format_ARGB32_Premultiplied image with the pixels
// QPixmap::fromImage makes of Qt's reader's. False, and *out null, for any other PNG or broken data.
[[nodiscard]] bool readRgbaPng(const QByteArray& data, QImage* out);

// Draws a picture centred in an area at its own size, shrunk (proportions kept, smoothed) when it
// does not fit; never enlarged, so a picture made for the device's density stays sharp.
void drawPicture(QPainter& painter, const QRect& area, const QPixmap& picture, double opacity = 1.0);

} // namespace platform::ui
