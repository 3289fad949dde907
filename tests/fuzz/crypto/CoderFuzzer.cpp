#include <cstddef>
#include <cstdint>
#include <cstring>

#include <QByteArray>
#include <QString>

#include "com/crypto/Base64.h"
#include "com/crypto/Utf8.h"

// The coders read what comes back from the network: every input must decode, and the round trips
// the cipher relies on must hold for whatever text the decoders give.
namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    // The input as a byte text, then as the UTF-8 coder sees it.
    const QString text = Utf8::decode(bytes);
    check(text.size() <= bytes.size());
    check(Utf8::decode(Utf8::encode(text)) == text);

    // The input as Base64 text, read byte by byte and as 16-bit units (what a reply may carry).
    const QString latin1 = QString::fromLatin1(bytes);
    const QByteArray decoded = Base64::decode(latin1);
    const qsizetype groups = (latin1.size() + 3) / 4;
    check(decoded.size() >= groups && decoded.size() <= 3 * groups);
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, size / 2 * sizeof(char16_t)); // the input need not be aligned
    (void)Base64::decode(units);
    (void)Base64::decodeText(units);

    check(Base64::decode(Base64::encode(bytes)) == bytes);
    return 0;
}
