#pragma once

#include <ostream>
#include <vector>

#include <QByteArray>
#include <QStringBuilder>

// Header sections that the app's reply reader and the stand-in gateway's request reader must read
// alike, since both read them with the one HTTP grammar. Each reader puts its own first line before
// the fields and the empty line after them; the limits are 256 bytes of head and 64 of body.
namespace http_cases {

enum class Outcome { Read, Malformed, TooLarge };

struct FieldsCase
{
    const char* name;
    QByteArray fields; // field lines, each with its CRLF
    QByteArray body; // what follows the head
    Outcome outcome;
    bool persistent = true; // when read: whether the connection stays open
    QByteArray readBody = {};
};

inline void PrintTo(const FieldsCase& c, std::ostream* os)
{
    *os << c.name;
}

inline std::vector<FieldsCase> fieldsCases()
{
    using enum Outcome;
    return {
        {"Plain", "Content-Length: 2\r\n", "ok", Read, true, "ok"},
        {"NamesInAnyCaseValuesWithBlanks", "CONTENT-length:   2  \r\nX-Note:\t a b \t\r\n", "ok", Read, true, "ok"},
        {"ConnectionClose", "Content-Length: 2\r\nConnection: close\r\n", "ok", Read, false, "ok"},
        {"CloseInASecondConnectionLine", "Connection: keep-alive\r\nContent-Length: 2\r\nConnection: close\r\n", "ok",
            Read, false, "ok"},
        {"CloseInAList", "Content-Length: 2\r\nConnection: TE, Close\r\n", "ok", Read, false, "ok"},
        {"KeepAliveTimeoutIsNoClose", "Content-Length: 2\r\nKeep-Alive: timeout=5, max=100\r\n", "ok", Read, true,
            "ok"},
        {"LengthWithLeadingZeros", "Content-Length: 00000000000000000002\r\n", "ok", Read, true, "ok"},
        {"RepeatedEqualLengths", "Content-Length: 2\r\nContent-Length: 2, 2\r\n", "ok", Read, true, "ok"},
        {"ConflictingLengths", "Content-Length: 2\r\nContent-Length: 3\r\n", "ok", Malformed},
        {"ConflictingLengthsInAList", "Content-Length: 2, 3\r\n", "ok", Malformed},
        {"SignedLength", "Content-Length: -1\r\n", "", Malformed},
        {"PlusSignedLength", "Content-Length: +2\r\n", "ok", Malformed},
        {"EmptyLength", "Content-Length:\r\n", "", Malformed},
        {"SixteenDigitLength", "Content-Length: 1000000000000000\r\n", "", TooLarge},
        {"TwentyDigitLength", "Content-Length: 99999999999999999999\r\n", "", TooLarge},
        {"LengthOverTheBodyLimit", "Content-Length: 65\r\n", "", TooLarge},
        {"SpaceBeforeColon", "Content-Length : 2\r\n", "ok", Malformed},
        {"NoName", ": x\r\nContent-Length: 2\r\n", "ok", Malformed},
        {"NameThatIsNoToken", "X@A: 1\r\nContent-Length: 2\r\n", "ok", Malformed},
        {"FoldedLine", "X-A: 1\r\n  folded\r\nContent-Length: 2\r\n", "ok", Malformed},
        {"NulInAValue", QByteArray("X-A: a\0b\r\nContent-Length: 2\r\n", 29), "ok", Malformed},
        {"BareCarriageReturnInAValue", "X-A: a\rb\r\nContent-Length: 2\r\n", "ok", Malformed},
        {"BareLineFeed", "X-A: 1\nContent-Length: 2\r\n", "ok", Malformed},
        {"HeadOverTheLimit", QByteArray("X-Pad: " + QByteArray(300, 'p') + "\r\nContent-Length: 2\r\n"), "ok",
            TooLarge},
    };
}

} // namespace http_cases
