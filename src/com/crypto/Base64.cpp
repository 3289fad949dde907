/*
 * Converts bytes to Base64 text and back in groups of three bytes and four characters. Both
 * directions work from one alphabet: encoding indexes it, and decoding uses a reverse table
 * computed from it at compile time. The text variants wrap these two in the UTF-8 coder.
 */
#include "com/crypto/Base64.h"

#include <array>
#include <cstdint>

#include "com/crypto/Utf8.h"

namespace {

// The alphabet, then the pad mark at position 64.
constexpr char16_t code[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
// The pad mark has a place in the reverse table too, so decode recognises it by the value 64.
constexpr int padPosition = 64;

// Position of each ASCII character in the alphabet; -1 for every character it lacks.
constexpr std::array<std::int8_t, 128> positions = [] {
    std::array<std::int8_t, 128> table {};
    table.fill(-1);
    for (int i = 0; i <= padPosition; ++i)
        table[code[i]] = static_cast<std::int8_t>(i);
    return table;
}();

// A position past the end of the input counts as 0.
std::int32_t positionAt(QStringView text, qsizetype i)
{
    if (i >= text.size())
        return 0;
    const char16_t c = text[i].unicode();
    return c < positions.size() ? positions[c] : -1;
}

} // namespace

QString Base64::encode(QByteArrayView bytes)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const qsizetype n = bytes.size();
    // Each started group of three takes four characters: 4 bytes give 8, and no bytes give an
    // empty text.
    QString text(4 * ((n + 2) / 3), Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < n; i += 3) {
        const std::uint32_t o1 = data[i];
        const std::uint32_t o2 = i + 1 < n ? data[i + 1] : 0;
        const std::uint32_t o3 = i + 2 < n ? data[i + 2] : 0;
        // Missing bytes count as 0 here and are marked by the pad below: the single byte 0x4D
        // becomes "TQ==".
        const std::uint32_t v = (o1 << 16) | (o2 << 8) | o3;
        *out++ = code[(v >> 18) & 63];
        *out++ = code[(v >> 12) & 63];
        *out++ = i + 1 < n ? code[(v >> 6) & 63] : code[padPosition];
        *out++ = i + 2 < n ? code[v & 63] : code[padPosition];
    }
    return text;
}

QString Base64::encodeText(QStringView text)
{
    return encode(Utf8::encode(text));
}

QByteArray Base64::decode(QStringView base64)
{
    const qsizetype n = base64.size();
    // An upper limit, three bytes for each started group; the truncation at the end cuts it to
    // what was written.
    QByteArray bytes(3 * ((n + 3) / 4), Qt::Uninitialized);
    char* out = bytes.data();
    for (qsizetype i = 0; i < n; i += 4) {
        const std::int32_t h1 = positionAt(base64, i);
        const std::int32_t h2 = positionAt(base64, i + 1);
        const std::int32_t h3 = positionAt(base64, i + 2);
        const std::int32_t h4 = positionAt(base64, i + 3);
        // On the unsigned pattern: a -1 sets every bit from its own place upwards.
        const std::uint32_t v = (static_cast<std::uint32_t>(h1) << 18) | (static_cast<std::uint32_t>(h2) << 12)
            | (static_cast<std::uint32_t>(h3) << 6) | static_cast<std::uint32_t>(h4);
        *out++ = static_cast<char>((v >> 16) & 255);
        // The mark's 64 falls into bit 12 of v here and into bit 6 as fourth character, both in
        // bytes that are then left out. Decoding goes on with the next group. Characters that are
        // absent count as 0 and not as marks, so "TQ" gives three bytes, the last two zero.
        if (h3 == padPosition)
            continue;
        *out++ = static_cast<char>((v >> 8) & 255);
        if (h4 == padPosition)
            continue;
        *out++ = static_cast<char>(v & 255);
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

QString Base64::decodeText(QStringView base64)
{
    // The inner decode treats each character as a byte value; plain ASCII passes through it
    // unchanged.
    return Utf8::decode(decode(Utf8::decode(base64)));
}
