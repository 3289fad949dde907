#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The pieces of HTTP/1.1 (RFC 9110, RFC 9112) that both the app's reply reader and the stand-in
// gateway's request reader read: one grammar, so that the two cannot disagree about a message.
// Everything here is pure: bytes in, a value or an error out.
namespace platform::net::http {

inline constexpr QByteArrayView kCrLf("\r\n");

bool isTokenChar(char c);
bool isToken(QByteArrayView s);

// How a message fails to read: it breaks the grammar, or a number in it is past any limit.
enum class Problem { Malformed, TooLarge };

struct Error
{
    Problem problem;
    QString text;
};

// Where the head of a message ends: the scan goes on from `scanned` (the bytes before it hold no
// end), so bytes arriving one at a time are looked at once each. A line end without its CR fails
// at once instead of waiting for an empty line that may never come.
struct HeadEnd
{
    enum class State { NeedMore, Found, BareLineFeed } state = State::NeedMore;
    qsizetype size = 0; // with the empty line, when found
};
HeadEnd findHeadEnd(QByteArrayView bytes, qsizetype& scanned);

// One CRLF-ended line at the start of `bytes`. While its end has not arrived, `length` counts the
// bytes known to be in it (a CR at the very end may still be its line end), so a limit on the length
// gives the same answer wherever the bytes were split.
struct Line
{
    enum class State { NeedMore, Found, BareLineFeed } state = State::NeedMore;
    qsizetype length = 0; // without the CRLF
    qsizetype size = 0; // with it, when found
};
Line findLine(QByteArrayView bytes);

// A decimal length (1*DIGIT; leading zeros allowed). Past 15 significant digits it is too large for
// any limit here, not malformed.
struct Number
{
    std::optional<Problem> problem;
    qint64 value = 0;
};
Number decimalLength(QByteArrayView digits);
// A chunk-size line without its CRLF: hexadecimal digits (leading zeros allowed), then optional
// extensions, which are ignored.
Number chunkSize(QByteArrayView line);

// Calls `element` with each non-empty element of a comma-separated list, without the blanks around it.
template <typename F> void forEachListElement(QByteArrayView list, F element)
{
    while (!list.isEmpty()) {
        const qsizetype comma = list.indexOf(',');
        const QByteArrayView item = (comma < 0 ? list : list.first(comma)).trimmed();
        if (!item.isEmpty())
            element(item);
        list = comma < 0 ? QByteArrayView() : list.sliced(comma + 1);
    }
}
bool listContains(QByteArrayView list, QByteArrayView element); // case-insensitive

struct StatusLine
{
    int minorVersion = 1; // HTTP/1.x
    int status = 0;
    QByteArrayView reason;
};
// "HTTP/1.x" SP 3DIGIT SP [reason]; only HTTP/1.0 and HTTP/1.1.
std::optional<StatusLine> parseStatusLine(QByteArrayView line);

struct RequestLine
{
    QByteArrayView method;
    QByteArrayView target;
    QByteArrayView version;
};
// method SP request-target SP HTTP-version, single spaces.
std::optional<RequestLine> parseRequestLine(QByteArrayView line);
// The path of an origin-form ("/a/b?q") or absolute-form ("https://host/a/b?q") target, without
// its query; none for any other form.
std::optional<QByteArray> targetPath(QByteArrayView target);
// The minor version of "HTTP/1.x"; none for anything else.
std::optional<int> http1MinorVersion(QByteArrayView version);

struct Field
{
    QByteArray name; // lower case
    QByteArray value; // without the blanks around it
};

// What the header fields of a head say about the message and its connection. Fields that repeat
// are read as one list: a second Connection line counts as much as the first.
struct Fields
{
    std::vector<Field> all;
    std::optional<qint64> contentLength;
    std::vector<QByteArray> transferCodings; // lower case, in order
    bool close = false; // Connection: close
    bool keepAlive = false; // Connection: keep-alive
    std::optional<qint64> keepAliveTimeout; // Keep-Alive: timeout=N, in seconds

    // Whether the connection stays open after this message.
    [[nodiscard]] bool persistent(int minorVersion) const { return !close && (minorVersion >= 1 || keepAlive); }
};
struct FieldsOrError
{
    std::optional<Fields> fields;
    std::optional<Error> error;
};
// The field lines of a head: the bytes after its first line's CRLF up to, without, the empty line.
FieldsOrError parseFields(QByteArrayView lines);

} // namespace platform::net::http
