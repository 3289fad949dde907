/*
 * Converts between 16-bit code units and their UTF-8 bytes, one unit at a time and without joining
 * surrogate pairs. Both decoders share one template, which differs only in the width of the units
 * it reads.
 */
#include "com/crypto/Utf8.h"

#include <cstdint>

namespace {

// A byte missing at the end of the input counts as 0.
template <typename Unit> QString decodeUnits(const Unit* units, qsizetype size)
{
    const auto at = [&](qsizetype i) -> std::uint32_t { return i < size ? static_cast<std::uint32_t>(units[i]) : 0U; };
    // Long enough for any input, since each step writes one unit and consumes at least one.
    QString text(size, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype length = 0;
    qsizetype i = 0;
    while (i < size) {
        const std::uint32_t b = at(i);
        std::uint32_t unit = 0;
        if (b < 0x80) {
            unit = b;
            i += 1;
        } else if (b >= 0xC0 && b <= 0xDF) {
            // The bytes 0xC3 0xB1 give 0xF1.
            unit = ((b & 0x1F) << 6) | (at(i + 1) & 0x3F);
            i += 2;
        } else {
            // Stray continuation bytes and four-byte leads open a three-byte sequence too.
            unit = ((b & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F);
            // May step past the end when the sequence is cut short; the loop then stops, and the
            // missing bytes were read as 0.
            i += 3;
        }
        out[length++] = static_cast<char16_t>(unit);
    }
    text.truncate(length);
    return text;
}

} // namespace

QByteArray Utf8::encode(QStringView text)
{
    // Three bytes per unit is the worst case. The surrogate half 0xD83D, for one, becomes 0xED
    // 0xA0 0xBD.
    QByteArray bytes(text.size() * 3, Qt::Uninitialized);
    auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            *out++ = static_cast<std::uint8_t>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<std::uint8_t>(0xC0 | (c >> 6));
            *out++ = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
        } else {
            // Surrogate halves too, each on its own.
            *out++ = static_cast<std::uint8_t>(0xE0 | (c >> 12));
            *out++ = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
        }
    }
    bytes.truncate(out - reinterpret_cast<const std::uint8_t*>(bytes.constData()));
    return bytes;
}

QString Utf8::decode(QByteArrayView bytes)
{
    return decodeUnits(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

QString Utf8::decode(QStringView byteText)
{
    // A unit above 0xFF takes the three-byte branch.
    return decodeUnits(byteText.utf16(), byteText.size());
}
