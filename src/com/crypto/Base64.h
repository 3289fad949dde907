#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Base64 coder of the credential cipher: the standard alphabet with "=" marks, no line breaks.
// Decoding does not validate, as the gateway's coder does not: pad bits are ignored, a character
// outside the alphabet enters the arithmetic as -1 and blanks are not skipped. Every input decodes.
class Base64 final
{
public:
    Base64() = delete;

    [[nodiscard]] static QString encode(QByteArrayView bytes);
    // With UTF-8 coding first.
    [[nodiscard]] static QString encodeText(QStringView text);

    [[nodiscard]] static QByteArray decode(QStringView base64);
    // With UTF-8 decoding of the input and of the result.
    [[nodiscard]] static QString decodeText(QStringView base64);
};
