/*
 * Reads HTTP/1.x messages out of raw bytes, from finding where the head or a line ends down to the
 * meaning of individual header fields. The finders report offsets, and the parsers then take the
 * lines cut at those offsets. Each number, be it a status, a Content-Length, a timeout or a chunk
 * size, goes through one bounded digit reader. Most results are views into the caller's bytes, so
 * those bytes must outlive them; targetPath and parseFields return copies. Nothing is kept between
 * calls: the resume position of a head scan belongs to the caller.
 */
#include "platform/net/HttpGrammar.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace platform::net::http {

namespace {

// Keeps the sum within qint64 for both bases: 15 hexadecimal digits stay below 2^60, so number()
// needs no overflow check.
constexpr qsizetype kMaxSignificantDigits = 15;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Accumulates digits from the left and stops at the first problem. Sixteen significant digits
// followed by a letter are therefore TooLarge, not Malformed.
Number number(QByteArrayView digits, int base)
{
    if (digits.isEmpty())
        return {Problem::Malformed};
    qint64 value = 0;
    qsizetype significant = 0;
    for (char c : digits) {
        const int digit = base == 10 ? (c >= '0' && c <= '9' ? c - '0' : -1) : hexDigit(c);
        if (digit < 0)
            return {Problem::Malformed};
        // Leading zeros don't use up the digit limit: "0005" has one significant digit, and "000"
        // ends with the value 0.
        if (significant == 0 && digit == 0)
            continue;
        if (++significant > kMaxSignificantDigits)
            return {Problem::TooLarge};
        value = value * base + digit;
    }
    return {std::nullopt, value};
}

// Field values hold visible characters, blanks and obs-text; never CR, LF or NUL.
bool isFieldValue(QByteArrayView value)
{
    return std::none_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

QByteArray lower(QByteArrayView s)
{
    return s.toByteArray().toLower();
}

} // namespace

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), isTokenChar);
}

HeadEnd findHeadEnd(QByteArrayView bytes, qsizetype& scanned)
{
    // Looks only at line feeds but reads up to three bytes before each, so a resumed call needs
    // the earlier bytes still in place, not just the new ones.
    for (qsizetype at = bytes.indexOf('\n', scanned); at >= 0; at = bytes.indexOf('\n', at + 1)) {
        if (at == 0 || bytes[at - 1] != '\r') {
            // Left on the line feed itself, so that calling again reports the same failure.
            scanned = at;
            return {HeadEnd::State::BareLineFeed};
        }
        // In "A\r\n\r\n" the line feed at 4 has another at 2 and a CR at 1, so the head is 5 bytes
        // long.
        if (at >= 3 && bytes[at - 2] == '\n' && bytes[at - 3] == '\r') {
            scanned = at + 1;
            return {HeadEnd::State::Found, at + 1};
        }
    }
    scanned = bytes.size();
    return {};
}

Line findLine(QByteArrayView bytes)
{
    const qsizetype lf = bytes.indexOf('\n');
    // "abc\r" counts 3 bytes, since the CR may belong to the line end.
    if (lf < 0)
        return {Line::State::NeedMore, bytes.size() - (bytes.endsWith('\r') ? 1 : 0)};
    if (lf == 0 || bytes[lf - 1] != '\r')
        return {Line::State::BareLineFeed, lf};
    return {Line::State::Found, lf - 1, lf + 1};
}

Number decimalLength(QByteArrayView digits)
{
    return number(digits, 10);
}

Number chunkSize(QByteArrayView line)
{
    // "1A;name=x" is cut to "1A" and gives 26. With nothing before the semicolon the size is
    // Malformed.
    if (const qsizetype extension = line.indexOf(';'); extension >= 0)
        line = line.first(extension);
    return number(line.trimmed(), 16);
}

bool listContains(QByteArrayView list, QByteArrayView element)
{
    bool found = false;
    forEachListElement(
        list, [&](QByteArrayView item) { found = found || item.compare(element, Qt::CaseInsensitive) == 0; });
    return found;
}

std::optional<int> http1MinorVersion(QByteArrayView version)
{
    // The size is tested first because version[7] is read directly. Minor versions up to 9 pass
    // here; parseStatusLine narrows them to 0 and 1.
    if (version.size() != 8 || !version.startsWith("HTTP/1.") || version[7] < '0' || version[7] > '9')
        return std::nullopt;
    return version[7] - '0';
}

std::optional<StatusLine> parseStatusLine(QByteArrayView line)
{
    // The offsets are fixed: version in 0 to 7, space at 8, status in 9 to 11, space at 12. A line
    // that ends right after the status is accepted too.
    if (line.size() < 12 || line[8] != ' ' || (line.size() > 12 && line[12] != ' '))
        return std::nullopt;
    const auto minor = http1MinorVersion(line.first(8));
    const Number status = decimalLength(line.sliced(9, 3));
    if (!minor || *minor > 1 || status.problem || status.value < 100 || status.value > 599)
        return std::nullopt;
    return StatusLine {*minor, static_cast<int>(status.value), line.size() > 13 ? line.sliced(13) : QByteArrayView()};
}

std::optional<RequestLine> parseRequestLine(QByteArrayView line)
{
    const qsizetype first = line.indexOf(' ');
    // "GET /a HTTP/1.1" has its spaces at 3 and 6, which leaves "/a" as the target. A third space
    // anywhere refuses the line.
    const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
    if (second < 0 || line.indexOf(' ', second + 1) >= 0)
        return std::nullopt;
    RequestLine request {line.first(first), line.sliced(first + 1, second - first - 1), line.sliced(second + 1)};
    // The version only has to be non-empty here; http1MinorVersion can judge it.
    if (!isToken(request.method) || request.target.isEmpty() || request.version.isEmpty())
        return std::nullopt;
    return request;
}

std::optional<QByteArray> targetPath(QByteArrayView target)
{
    if (!target.startsWith('/')) {
        // absolute-form: scheme "://" authority [path]
        const qsizetype scheme = target.indexOf("://");
        if (scheme <= 0 || !std::all_of(target.begin(), target.begin() + scheme, [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+'
                    || c == '-' || c == '.';
            }))
            return std::nullopt;
        const QByteArrayView rest = target.sliced(scheme + 3);
        const qsizetype path = rest.indexOf('/');
        const qsizetype query = rest.indexOf('?');
        if (path < 0 || (query >= 0 && query < path))
            return QByteArray("/");
        target = rest.sliced(path);
    }
    const qsizetype query = target.indexOf('?');
    // The path is returned as sent, with percent escapes left undecoded.
    return (query < 0 ? target : target.first(query)).toByteArray();
}

FieldsOrError parseFields(QByteArrayView lines)
{
    Fields fields;
    while (!lines.isEmpty()) {
        // The last line may come without its CRLF; the rest of the bytes is then taken as that
        // line.
        const qsizetype end = lines.indexOf(kCrLf);
        const QByteArrayView line = end < 0 ? lines : lines.first(end);
        lines = end < 0 ? QByteArrayView() : lines.sliced(end + kCrLf.size());
        const qsizetype colon = line.indexOf(':');
        // No blank before the colon, no folded lines (RFC 9112 section 5).
        if (colon <= 0 || !isToken(line.first(colon)))
            return {std::nullopt, Error {Problem::Malformed, u"bad header line"_s}};
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (!isFieldValue(value))
            return {std::nullopt, Error {Problem::Malformed, u"bad header value"_s}};
        Field field {lower(line.first(colon)), value.toByteArray()};
        if (field.name == "content-length") {
            // A list of one repeated value is the same length; anything else is two framings.
            std::optional<Error> error;
            bool empty = true;
            // Comparing with fields.contentLength covers repeated fields as well as lists: "5, 5"
            // gives 5, while "5, 6" is refused, as are two fields with those values.
            forEachListElement(value, [&](QByteArrayView item) {
                empty = false;
                const Number length = decimalLength(item);
                // forEachListElement can't be stopped early, so later elements are skipped to keep
                // the first error.
                if (error)
                    return;
                if (length.problem)
                    error = Error {*length.problem,
                        *length.problem == Problem::TooLarge ? u"Content-Length too large"_s : u"bad Content-Length"_s};
                else if (fields.contentLength && *fields.contentLength != length.value)
                    error = Error {Problem::Malformed, u"conflicting Content-Length"_s};
                else
                    fields.contentLength = length.value;
            });
            // A blank value or a lone comma never reaches the callback and would otherwise pass as
            // if no length had been sent.
            if (empty)
                error = Error {Problem::Malformed, u"bad Content-Length"_s};
            if (error)
                return {std::nullopt, std::move(error)};
        } else if (field.name == "transfer-encoding") {
            forEachListElement(value, [&](QByteArrayView coding) { fields.transferCodings.push_back(lower(coding)); });
        } else if (field.name == "connection") {
            fields.close = fields.close || listContains(value, "close");
            fields.keepAlive = fields.keepAlive || listContains(value, "keep-alive");
        } else if (field.name == "keep-alive") {
            forEachListElement(value, [&](QByteArrayView parameter) {
                const qsizetype equals = parameter.indexOf('=');
                if (equals < 0 || parameter.first(equals).trimmed().compare("timeout", Qt::CaseInsensitive) != 0)
                    return;
                const Number seconds = decimalLength(parameter.sliced(equals + 1).trimmed());
                // The shortest timeout wins: 10 and then 5 gives 5. An unreadable one is ignored
                // without failing the head.
                if (!seconds.problem)
                    fields.keepAliveTimeout = std::min(seconds.value, fields.keepAliveTimeout.value_or(seconds.value));
            });
        }
        // Moved only now, because the branches above still compare field.name. Repeated fields
        // stay separate entries, in the order received.
        fields.all.push_back(std::move(field));
    }
    return {std::move(fields), std::nullopt};
}

} // namespace platform::net::http
