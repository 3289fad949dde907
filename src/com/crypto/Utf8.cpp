#include "com/crypto/Utf8.h"

#include <cstdint>

namespace {

// A byte missing at the end of the input counts as 0.
template <typename Unit> QString decodeUnits(const Unit* units, qsizetype size)
{
    const auto at = [&](qsizetype i) -> std::uint32_t { return i < size ? static_cast<std::uint32_t>(units[i]) : 0U; };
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
            unit = ((b & 0x1F) << 6) | (at(i + 1) & 0x3F);
            i += 2;
        } else {
            // Stray continuation bytes and four-byte leads open a three-byte sequence too.
            unit = ((b & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F);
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
    QByteArray bytes;
    bytes.reserve(text.size() * 3);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            bytes.append(static_cast<char>(c));
        } else if (c < 0x800) {
            bytes.append(static_cast<char>(0xC0 | (c >> 6)));
            bytes.append(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // Surrogate halves too, each on its own.
            bytes.append(static_cast<char>(0xE0 | (c >> 12)));
            bytes.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            bytes.append(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return bytes;
}

QString Utf8::decode(QByteArrayView bytes)
{
    return decodeUnits(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

QString Utf8::decode(QStringView byteText)
{
    return decodeUnits(byteText.utf16(), byteText.size());
}
