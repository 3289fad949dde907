// Draws the app's pictures: the button pictures per density, the login backgrounds and the logos.
// Run by hand after a change of look; its PNG output is committed under assets/.
//   drawassets <output folder>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include "skins/LoginBackground.h"

namespace {

// The brand colours.
const QColor navy(0x0B, 0x3C, 0x5D);
const QColor ocean(0x1D, 0x6A, 0x8A);
const QColor teal(0x1B, 0x99, 0x8B);
const QColor tealDeep(0x12, 0x73, 0x69);
const QColor gold(0xF2, 0xA5, 0x41);
const QColor goldDeep(0xC9, 0x82, 0x26);
const QColor white(0xFF, 0xFF, 0xFF);

// The order is a rule: drawBackgrounds pairs these entries by index with its own array of sizes,
// so a density added here needs its size at the same place there and a higher loop count.
constexpr int densities[] = {160, 240, 320};

// main sets this before the first drawing and save builds its paths from it. A default QDir stands
// for the current folder, so a picture saved earlier would land there.
QDir outDir;

// Sizes are in layout units, because the painter that canvas hands out is already scaled: one font
// serves all densities. Qt takes whole pixel sizes, so 29.6 would become 30. Hinting is off so
// that glyph widths scale evenly instead of snapping to the pixel grid. On a machine without this
// family Qt substitutes another, and the text comes out with other widths.
QFont brandFont(double pixelSize, QFont::Weight weight = QFont::Bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(static_cast<int>(std::lround(pixelSize)));
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The checksum PNG requires at the end of a chunk, worked a byte at a time, low bit first. The
// register starts with all bits set and is inverted at the end, so empty input gives 0 and the
// text "123456789" gives 0xCBF43926.
std::uint32_t crc32(const QByteArray& bytes)
{
    // Built on the first call and kept. Each entry is the effect of eight single-bit steps on one
    // byte value, which lets the loop below take a whole byte per step.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t {};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFU;
    for (const char b : bytes)
        c = table[(c ^ static_cast<std::uint8_t>(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFU;
}

// PNG stores its numbers with the highest byte first, whatever the machine's own order: 440, which
// is 0x1B8, is written as 00 00 01 B8.
void appendBigEndian(QByteArray& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, while the checksum covers the type letters and the data. An
// empty chunk such as IEND therefore has length 0 and still a checksum over its four letters.
void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type) + data;
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    png += typed;
    appendBigEndian(png, crc32(typed));
}

// PNG files of 8-bit RGB (opaque pictures) or RGBA rows left unfiltered: at the densities the app
// shows they come out smaller than with Qt's writer and decode in about half the time, there being
// no per-row prediction to undo.
void save(const QImage& image, const QString& name)
{
    // The image format decides the file's kind: pictures from canvas have an alpha channel and
    // become RGBA, the RGB32 login backgrounds become RGB.
    const bool opaque = !image.hasAlphaChannel();
    // PNG wants colours not multiplied by their alpha, whereas canvas paints premultiplied. This
    // conversion divides the alpha out again; writing the rows as painted would darken the soft
    // edges.
    const QImage rows = image.convertToFormat(opaque ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
    // Counted from the width and not taken from the image's line length, since QImage pads its
    // lines to four bytes: five RGB pixels are 15 bytes in a line of 16, and the padding must stay
    // out of the file.
    const qsizetype rowBytes = static_cast<qsizetype>(rows.width()) * (opaque ? 3 : 4);
    QByteArray raw;
    raw.reserve((rowBytes + 1) * rows.height());
    for (int y = 0; y < rows.height(); ++y) {
        // Each row starts with its filter type, and 0 means the bytes follow as they are. This is
        // the extra byte in the reserve above.
        raw.append('\0');
        raw.append(reinterpret_cast<const char*>(rows.constScanLine(y)), rowBytes);
    }
    QByteArray header;
    appendBigEndian(header, static_cast<std::uint32_t>(rows.width()));
    appendBigEndian(header, static_cast<std::uint32_t>(rows.height()));
    // The length is passed because these strings contain zero bytes, where a constructor without a
    // length would stop.
    header += QByteArray::fromRawData(opaque ? "\x08\x02\x00\x00\x00" : "\x08\x06\x00\x00\x00", 5);
    QByteArray density;
    appendBigEndian(density, static_cast<std::uint32_t>(image.dotsPerMeterX()));
    appendBigEndian(density, static_cast<std::uint32_t>(image.dotsPerMeterY()));
    density.append('\1'); // per metre

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The order is fixed by the format: IHDR comes first, pHYs has to precede the pixel data and
    // IEND closes the file.
    appendChunk(png, "IHDR", header);
    appendChunk(png, "pHYs", density);
    appendChunk(png, "IDAT", qCompress(raw, 9).mid(4)); // a zlib stream after qCompress's length
    appendChunk(png, "IEND", {});
    const QString path = outDir.filePath(name + QStringLiteral(".png"));
    QFile file(path);
    // A short write counts as a failure as well. The picture is reported and the run goes on with
    // the next one.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
        QTextStream(stderr) << "cannot write " << path << '\n';
}

// Paints in layout units (of the 320 dpi authoring density) onto a picture for one density.
QImage canvas(QSizeF units, int dpi, const std::function<void(QPainter&)>& paint)
{
    // At 160 dpi the factor is 0.5, at 240 it is 0.75 and at 320 one unit is one pixel. A wide
    // button of 240 x 96 units becomes 120 x 48, 180 x 72 or 240 x 96 pixels.
    const double scale = dpi / 320.0;
    QImage image(QSize(static_cast<int>(std::lround(units.width() * scale)),
                     static_cast<int>(std::lround(units.height() * scale))),
        QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this the parts that are not painted would
    // show noise.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Set before the callback runs, so the drawing functions work in units and need not know the
    // density.
    painter.scale(scale, scale);
    paint(painter);
    return image;
}

// A raised button face: a soft shadow, the colour gradient and a light rim. Pressed faces sit
// lower, darker and without the shadow.
void raisedFace(QPainter& p, QPainterPath face, QColor top, QColor bottom, bool pressed)
{
    // The path is a copy, so the shift does not reach the caller. A caller that centres something
    // on a pressed face has to apply the same 3 units itself, as wideButton and roundButton do.
    if (pressed) {
        face.translate(0, 3);
        top = top.darker(118);
        bottom = bottom.darker(118);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawPath(face.translated(0, 4));
    }
    // Taken after the shift, so the gradient travels with a pressed face.
    const QRectF box = face.boundingRect();
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setBrush(fill);
    p.setPen(QPen(QColor(255, 255, 255, pressed ? 45 : 100), 2.2));
    p.drawPath(face);
}

// The tick spans 0.93 of its size in width. At size 30 with a stroke of 6 that makes 33.9 units,
// just inside the 34 that wideButton sets aside for an icon.
void drawCheck(QPainter& p, QPointF centre, double size, double width)
{
    QPainterPath path;
    path.moveTo(centre + QPointF(-0.45 * size, 0.02 * size));
    path.lineTo(centre + QPointF(-0.12 * size, 0.34 * size));
    path.lineTo(centre + QPointF(0.48 * size, -0.32 * size));
    p.setPen(QPen(white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// The tip lies a little further from the centre than the two ends do, 0.24 against 0.22 of the
// size. Round caps and joins add half the stroke width on each side.
void drawChevron(QPainter& p, QPointF centre, double size, double width)
{
    QPainterPath path;
    path.moveTo(centre + QPointF(-0.22 * size, -0.42 * size));
    path.lineTo(centre + QPointF(0.24 * size, 0));
    path.lineTo(centre + QPointF(-0.22 * size, 0.42 * size));
    p.setPen(QPen(white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// A key: signing in.
void drawKey(QPainter& p, QPointF c, double s)
{
    p.setPen(QPen(white, 0.16 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF ring = c + QPointF(-0.22 * s, 0);
    p.drawEllipse(ring, 0.2 * s, 0.2 * s);
    // The shaft begins on the ring's right edge, at -0.22 + 0.2 = -0.02 of the size, so it does
    // not cross the hole.
    p.drawLine(ring + QPointF(0.2 * s, 0), c + QPointF(0.5 * s, 0));
    p.drawLine(c + QPointF(0.32 * s, 0), c + QPointF(0.32 * s, 0.2 * s));
    p.drawLine(c + QPointF(0.48 * s, 0), c + QPointF(0.48 * s, 0.16 * s));
}

// A white four-cornered outline with a notch at the lower left. The fold, a translucent dark line
// from the notch to the nose, is drawn last because the white fill would cover it.
void drawPlane(QPainter& p, QPointF c, double s)
{
    QPainterPath plane;
    plane.moveTo(c + QPointF(-0.5 * s, -0.05 * s));
    plane.lineTo(c + QPointF(0.5 * s, -0.45 * s));
    plane.lineTo(c + QPointF(0.18 * s, 0.45 * s));
    plane.lineTo(c + QPointF(-0.02 * s, 0.12 * s));
    plane.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    p.drawPath(plane);
    p.setPen(QPen(QColor(0, 0, 0, 50), 0.06 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-0.02 * s, 0.12 * s), c + QPointF(0.5 * s, -0.45 * s));
}

// A wide button with its icon and its word, centred together; the word shrinks to fit. 96 units
// high: 48 dp, the least a finger can hit.
QImage wideButton(int dpi, bool pressed, const QString& word, QColor top, QColor bottom,
    const std::function<void(QPainter&, QPointF)>& icon)
{
    const QSizeF size(240, 96);
    // Capturing by reference works because canvas runs the callback before it returns.
    return canvas(size, dpi, [&](QPainter& p) {
        const QRectF area(QPointF(0, 0), size);
        // The wider margin below holds the shadow and the pressed shift. The face ends at 90, its
        // shadow at 94, and a pressed face with half its 2.2 rim at 94.1, all within the 96 units.
        const QRectF face = area.adjusted(2, 2, -2, -6);
        QPainterPath pill;
        // The radius is half the height, 88 / 2 = 44, which makes both ends half circles.
        pill.addRoundedRect(face, face.height() / 2, face.height() / 2);
        raisedFace(p, pill, top, bottom, pressed);
        // Moves icon and word from the picture's centre, 48, to the face's centre: 46 at rest and
        // 49 when pressed.
        const double dy = pressed ? 1 : -2;
        const double iconWidth = 34;
        const double gap = 12;
        // 240 - 56 - 34 - 12 leaves 138 units for the word, with 28 clear at each side.
        const double room = area.width() - 56 - iconWidth - gap;
        double pixels = 29;
        QFont font = brandFont(pixels);
        // Goes down a unit at a time and stops at 16, even for a word that is still too wide.
        // Measuring in layout units gives a word the same size at all densities.
        while (QFontMetricsF(font).horizontalAdvance(word) > room && pixels > 16)
            font = brandFont(--pixels);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(word);
        // Icon, gap and word are centred as one block. For a word 100 units wide the block starts
        // at 47, the icon is centred at 64 and the word starts at 93.
        const double left = (area.width() - iconWidth - gap - textWidth) / 2;
        icon(p, QPointF(left + iconWidth / 2, area.center().y() + dy));
        p.setPen(white);
        p.setFont(font);
        p.drawText(
            QRectF(left + iconWidth + gap, dy, textWidth + 4, area.height()), Qt::AlignVCenter | Qt::AlignLeft, word);
    });
}

// A round camera-step button with a white glyph.
QImage roundButton(int dpi, bool pressed, QColor colour, const std::function<void(QPainter&, QPointF)>& glyph)
{
    const QSizeF size(104, 104);
    return canvas(size, dpi, [&](QPainter& p) {
        // The disc ends at 96 of 104 units; the rest takes the shadow, down to 100, or the pressed
        // shift and rim, down to 100.1.
        QRectF disc(6, 4, 92, 92);
        QPainterPath round;
        round.addEllipse(disc);
        raisedFace(p, round, colour.lighter(112), colour, pressed);
        // raisedFace moved its own copy of the path, so the disc is moved by the same amount here
        // to keep the glyph in the middle.
        if (pressed)
            disc.translate(0, 3);
        glyph(p, disc.center());
    });
}

void focusGlyph(QPainter& p, QPointF c)
{
    const double r = 24;
    const double arm = 11;
    p.setPen(QPen(white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The signs pick a corner and turn its arms inwards: for -1, -1 the corner lies at (-24, -24)
    // and the arms end at (-13, -24) and (-24, -13).
    for (int sx : {-1, 1}) {
        for (int sy : {-1, 1}) {
            const QPointF corner = c + QPointF(sx * r, sy * r);
            p.drawLine(corner, corner - QPointF(sx * arm, 0));
            p.drawLine(corner, corner - QPointF(0, sy * arm));
        }
    }
    p.setPen(QPen(white, 4));
    p.drawEllipse(c, 9, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    p.drawEllipse(c, 3, 3);
}

void shutterGlyph(QPainter& p, QPointF c)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(c.x() - 27, c.y() - 16, 54, 36), 7, 7);
    body.addRoundedRect(QRectF(c.x() - 10, c.y() - 23, 20, 10), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    // The body and the hump overlap between -16 and -13. A path fills by the odd-even rule by
    // default, which would leave that strip empty; simplified() merges the two outlines first.
    p.drawPath(body.simplified());
    p.setBrush(navy);
    p.drawEllipse(c + QPointF(0, 2), 12.5, 12.5);
    p.setBrush(white);
    p.drawEllipse(c + QPointF(0, 2), 7, 7);
    p.setBrush(gold);
    p.drawEllipse(c + QPointF(19, -9), 3, 3);
}

// Two mirrored corners cross to frame a square from -14 to 14, with arms running on to 26. The
// small tick, about 18 units wide with its stroke, fits the opening of 23.
void cropGlyph(QPainter& p, QPointF c)
{
    p.setPen(QPen(white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath a;
    a.moveTo(c + QPointF(-14, -26));
    a.lineTo(c + QPointF(-14, 14));
    a.lineTo(c + QPointF(26, 14));
    QPainterPath b;
    b.moveTo(c + QPointF(-26, -14));
    b.lineTo(c + QPointF(14, -14));
    b.lineTo(c + QPointF(14, 26));
    p.drawPath(a);
    p.drawPath(b);
    drawCheck(p, c + QPointF(0, 0), 15, 4);
}

void undoGlyph(QPainter& p, QPointF c)
{
    // An arrow back to the left that turns round below: take the picture again.
    QPainterPath path;
    path.moveTo(c + QPointF(-14, -10));
    path.lineTo(c + QPointF(4, -10));
    // The arc starts at 90 degrees, the top of its box, which is (4, -10) where the line before it
    // ended. The negative sweep runs clockwise to the bottom at (4, 20), so no stray joining line
    // appears.
    path.arcTo(QRectF(c.x() - 11, c.y() - 10, 30, 30), 90, -180);
    path.lineTo(c + QPointF(-10, 20));
    p.setPen(QPen(white, 5.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    QPainterPath head;
    head.moveTo(c + QPointF(-4, -20));
    head.lineTo(c + QPointF(-15, -10));
    head.lineTo(c + QPointF(-4, 0));
    p.drawPath(head);
}

// Saves eight buttons in two states at three densities, 48 files in all, named like
// Aceptar160_on.png.
void drawButtons()
{
    struct Round
    {
        QString stem;
        // The lower end of the face's gradient; roundButton lightens it for the upper end.
        QColor colour;
        std::function<void(QPainter&, QPointF)> glyph;
    };
    const Round rounds[] = {
        {QStringLiteral("EnfoqueFoto"), ocean, focusGlyph},
        {QStringLiteral("TomarFoto"), teal, shutterGlyph},
        {QStringLiteral("ProcesarFoto"), teal, cropGlyph},
        {QStringLiteral("DeshacerFoto"), navy.lighter(125), undoGlyph},
    };
    for (int dpi : densities) {
        for (bool pressed : {false, true}) {
            // The pressed picture is the one called "_off" and the resting one "_on".
            const QString suffix = QString::number(dpi) + (pressed ? QStringLiteral("_off") : QStringLiteral("_on"));
            save(wideButton(dpi, pressed, QStringLiteral("Aceptar"), teal.lighter(108), tealDeep,
                     [](QPainter& p, QPointF c) { drawCheck(p, c, 30, 6); }),
                QStringLiteral("Aceptar") + suffix);
            save(wideButton(dpi, pressed, QStringLiteral("Siguiente"), ocean.lighter(112), navy,
                     [](QPainter& p, QPointF c) { drawChevron(p, c, 30, 6.5); }),
                QStringLiteral("Siguiente") + suffix);
            save(wideButton(dpi, pressed, QStringLiteral("Ingresar"), ocean.lighter(112), navy,
                     [](QPainter& p, QPointF c) { drawKey(p, c, 30); }),
                QStringLiteral("Ingresar") + suffix);
            save(wideButton(dpi, pressed, QStringLiteral("Enviar"), gold.lighter(105), goldDeep,
                     [](QPainter& p, QPointF c) { drawPlane(p, c, 34); }),
                QStringLiteral("Enviar") + suffix);
            for (const Round& r : rounds)
                save(roundButton(dpi, pressed, r.colour, r.glyph), r.stem + suffix);
        }
    }
}

// The product mark: a cheque leaning on a teal tile, ticked in gold.
void productMark(QPainter& p, const QRectF& tile)
{
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0, teal.lighter(115));
    fill.setColorAt(1, tealDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(tile, tile.width() * 0.24, tile.width() * 0.24);
    // One hundredth of the tile's width. All measures of the mark hang on it, so the same code
    // draws the tile of 104 units and the one of 60.
    const double u = tile.width() / 100.0;
    // The tilt applies to the cheque and its lines alone. restore() brings back the pen and brush
    // as well, which is why they are set again for the badge.
    p.save();
    p.translate(tile.center());
    p.rotate(-12);
    const QRectF cheque(-34 * u, -20 * u, 68 * u, 40 * u);
    p.setBrush(white);
    p.drawRoundedRect(cheque, 5 * u, 5 * u);
    p.setPen(QPen(QColor(0x0B, 0x3C, 0x5D, 150), 3.2 * u, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-26 * u, -8 * u), QPointF(6 * u, -8 * u));
    p.drawLine(QPointF(-26 * u, 2 * u), QPointF(-2 * u, 2 * u));
    p.drawLine(QPointF(-26 * u, 11 * u), QPointF(14 * u, 11 * u));
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    const QPointF badge = tile.center() + QPointF(26 * u, 22 * u);
    p.drawEllipse(badge, 17 * u, 17 * u);
    QPainterPath tick;
    tick.moveTo(badge + QPointF(-8 * u, 0));
    tick.lineTo(badge + QPointF(-2 * u, 6 * u));
    tick.lineTo(badge + QPointF(9 * u, -6 * u));
    p.setPen(QPen(white, 4 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

// The product logo: the mark and the name, in a colour that reads on what it lies on (11:1 and more
// for white on the dark background, navy on the light panel).
QImage productLogo(const QColor& wordColour, bool shaded)
{
    return canvas(QSizeF(440, 132), 320, [&](QPainter& p) {
        productMark(p, QRectF(8, 14, 104, 104));
        QFont font = brandFont(74);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        // The word becomes an outline so that its shadow is exactly the same shape moved down 3
        // units. The point given is the baseline's start, not a corner.
        QPainterPath word;
        word.addText(QPointF(130, 94), font, QStringLiteral("Ovrana"));
        p.setPen(Qt::NoPen);
        if (shaded) {
            p.setBrush(QColor(0, 0, 0, 70));
            p.drawPath(word.translated(0, 3));
        }
        p.setBrush(wordColour);
        p.drawPath(word);
        p.setBrush(gold);
        p.drawRoundedRect(QRectF(133, 106, 86, 7), 3.5, 3.5);
    });
}

// The small mark with the name, at 160 dpi.
QImage smallLogo(const QColor& wordColour)
{
    // At this density units are halved: the picture is 120 x 36 pixels and the letters are 17
    // pixels high by font size.
    return canvas(QSizeF(240, 72), 160, [&](QPainter& p) {
        productMark(p, QRectF(4, 6, 60, 60));
        p.setPen(wordColour);
        p.setFont(brandFont(34));
        p.drawText(QRectF(74, 0, 166, 72), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Ovrana"));
    });
}

void drawLogos()
{
    save(productLogo(white, true), QStringLiteral("Logo_Ovrana")); // on the dark background
    save(productLogo(navy, false), QStringLiteral("Logo_Ovrana_Panel")); // on the light panels

    // The maker's small logo: a diamond and the name, light on the dark background.
    save(canvas(QSizeF(220, 60), 320,
             [](QPainter& p) {
                 QPainterPath diamond;
                 diamond.moveTo(24, 8);
                 diamond.lineTo(42, 30);
                 diamond.lineTo(24, 52);
                 diamond.lineTo(6, 30);
                 diamond.closeSubpath();
                 p.setPen(Qt::NoPen);
                 p.setBrush(gold);
                 p.drawPath(diamond);
                 p.setBrush(navy);
                 p.drawEllipse(QPointF(24, 30), 6, 6);
                 p.setPen(QColor(255, 255, 255, 225));
                 p.setFont(brandFont(30, QFont::Normal));
                 p.drawText(QRectF(52, 0, 168, 60), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("mirelt"));
             }),
        QStringLiteral("LOGO_MIRELT_SMALL"));

    save(smallLogo(navy), QStringLiteral("LogoMovil160")); // the capture screen's panel
    save(smallLogo(white), QStringLiteral("LogoMovilClaro160")); // the sign-in screen's dark background
}

// Works in real pixels and without canvas, since the sizes are given per density. They must stand
// in the order of densities, which supplies the file name's number.
void drawBackgrounds()
{
    const QSize sizes[] = {loginBackgroundSize160, loginBackgroundSize240, loginBackgroundSize320};
    for (int i = 0; i < 3; ++i) {
        // A format without alpha makes save write plain RGB. The image is not filled beforehand,
        // so paintLoginBackground has to cover it completely.
        QImage image(sizes[i], QImage::Format_RGB32);
        QPainter p(&image);
        paintLoginBackground(p, sizes[i], QRectF(image.rect()));
        // Ends the painting before save reads the pixels.
        p.end();
        save(image, QStringLiteral("FondoLogin") + QString::number(densities[i]));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Lets the tool run without a display, while a platform chosen by the user is kept. It must
    // come before the application object, which loads the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts and text need this object, so it has to exist before the first draw call.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: drawassets <output folder>\n";
        return 2;
    }
    outDir = QDir(QString::fromLocal8Bit(argv[1]));
    // Creates the folder together with its missing parents, and also succeeds when it is already
    // there.
    if (!outDir.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "cannot create " << outDir.path() << '\n';
        return 1;
    }
    drawButtons();
    drawLogos();
    drawBackgrounds();
    return 0;
}
