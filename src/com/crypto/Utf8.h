#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// UTF-8 coder of the credential cipher. It works on 16-bit code units one at a time, so a surrogate
// pair becomes two three-byte sequences (the six-byte form the gateway expects) and lone surrogate
// halves survive a round trip. Decoding does not validate: every byte sequence gives some text.
class Utf8 final
{
public:
    Utf8() = delete;

    [[nodiscard]] static QByteArray encode(QStringView text);
    [[nodiscard]] static QString decode(QByteArrayView bytes);
    // The same rules on a byte text held as code units (each unit taken as the byte value it holds).
    [[nodiscard]] static QString decode(QStringView byteText);
};
