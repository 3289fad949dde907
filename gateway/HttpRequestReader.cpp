/*
 * Turns a growing byte buffer into whole HTTP requests, one at a time. feed() appends and resume()
 * does the work: it finds the end of the head, has parseHead() check it, then waits until the
 * announced body is there. The state goes from NeedMore to Ready, and takeRequest() sets it back,
 * after which resume() must be called to read a request already buffered. Failed is final.
 */
#include "HttpRequestReader.h"

#include <utility>

#include <QByteArrayList>

namespace gateway {

namespace {

constexpr QByteArrayView kLineEnd("\r\n");
constexpr QByteArrayView kHeadEnd("\r\n\r\n");

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView s)
{
    if (s.isEmpty())
        return false;
    for (char c : s) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

bool hasConnectionOption(const QByteArray& value, QByteArrayView option)
{
    for (const QByteArray& part : value.split(',')) {
        if (part.trimmed().compare(option, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

HttpRequestReader::State HttpRequestReader::fail(int status, const char* reason)
{
    m_failure = {status, QByteArray(reason)};
    m_state = State::Failed;
    m_buffer.clear();
    m_head.reset();
    return m_state;
}

HttpRequestReader::State HttpRequestReader::feed(const QByteArray& bytes)
{
    if (m_state == State::Failed)
        return m_state;
    m_buffer.append(bytes);
    if (m_state == State::Ready)
        return m_state; // the caller takes the request first
    return resume();
}

HttpRequestReader::State HttpRequestReader::resume()
{
    if (m_state != State::NeedMore)
        return m_state;
    // A head parsed by an earlier call is kept in m_head, so a body that comes in pieces does not
    // get its head parsed again.
    if (!m_head) {
        // Empty lines before a request line are allowed and ignored.
        while (m_buffer.startsWith(kLineEnd))
            m_buffer.remove(0, kLineEnd.size());
        const qsizetype headEnd = m_buffer.indexOf(kHeadEnd);
        if (headEnd < 0) {
            if (m_buffer.size() > m_limits.maxHeaderBytes)
                return fail(431, "Request Header Fields Too Large");
            return m_state;
        }
        // The four bytes of the blank line count too: with a limit of 16384 the end may be found
        // at 16380 at the latest.
        if (headEnd + kHeadEnd.size() > m_limits.maxHeaderBytes)
            return fail(431, "Request Header Fields Too Large");
        if (parseHead(headEnd) == State::Failed)
            return m_state;
        // parseHead() works on views into m_buffer, so the head may be cut off only after it
        // returns.
        m_buffer.remove(0, headEnd + kHeadEnd.size());
    }
    if (m_buffer.size() < m_bodyLength)
        return m_state;
    m_ready = std::move(*m_head);
    m_head.reset();
    m_ready.body = m_buffer.left(m_bodyLength);
    m_buffer.remove(0, m_bodyLength);
    m_state = State::Ready;
    return m_state;
}

HttpRequestReader::State HttpRequestReader::parseHead(qsizetype headEnd)
{
    const QByteArrayView head(m_buffer.constData(), headEnd);
    // The head excludes its closing line ends, so a request without headers has none: "GET /
    // HTTP/1.1" gives headEnd 14 and the whole head is the request line.
    const qsizetype firstLineEnd = head.indexOf(kLineEnd);
    const QByteArrayView requestLine = firstLineEnd < 0 ? head : head.first(firstLineEnd);

    HttpRequest request;
    const QList<QByteArray> parts = requestLine.toByteArray().split(' ');
    // Two blanks in a row give an empty extra part and so 400, as does a target that does not
    // start at the root.
    if (parts.size() != 3 || !isToken(parts[0]) || !parts[1].startsWith('/'))
        return fail(400, "Bad Request");
    request.method = parts[0];
    const qsizetype query = parts[1].indexOf('?');
    request.path = query < 0 ? parts[1] : parts[1].left(query);
    request.version = parts[2];
    if (request.version != "HTTP/1.1" && request.version != "HTTP/1.0")
        return fail(505, "HTTP Version Not Supported");

    qsizetype pos = firstLineEnd < 0 ? head.size() : firstLineEnd + kLineEnd.size();
    std::optional<qint64> contentLength;
    while (pos < head.size()) {
        qsizetype end = head.indexOf(kLineEnd, pos);
        if (end < 0)
            end = head.size();
        const QByteArrayView line = head.sliced(pos, end - pos);
        pos = end + kLineEnd.size();
        const qsizetype colon = line.indexOf(':');
        // No folded lines, no blank before the colon (RFC 9112 section 5).
        if (colon <= 0 || !isToken(line.first(colon)))
            return fail(400, "Bad Request");
        const QByteArray name = line.first(colon).toByteArray().toLower();
        const QByteArray value = line.sliced(colon + 1).toByteArray().trimmed();
        if (name == "content-length") {
            // Fifteen digits fit in qint64, so the conversion below cannot overflow. Longer values
            // get 413 before their characters are looked at.
            if (value.isEmpty() || value.size() > 15)
                return fail(value.isEmpty() ? 400 : 413, value.isEmpty() ? "Bad Request" : "Content Too Large");
            for (char c : value) {
                if (c < '0' || c > '9')
                    return fail(400, "Bad Request");
            }
            const qint64 length = value.toLongLong();
            // Repeated lengths must agree as numbers: 5 and 05 pass, 5 and 6 get 400.
            if (contentLength && *contentLength != length)
                return fail(400, "Bad Request");
            contentLength = length;
        } else if (name == "transfer-encoding") {
            return fail(501, "Not Implemented");
        }
        request.headers.emplace_back(name, value);
    }

    // Other methods may leave the length out; their body is then empty and the bytes after the
    // head belong to the next request.
    if (!contentLength && request.method == "POST")
        return fail(411, "Length Required");
    if (contentLength.value_or(0) > m_limits.maxBodyBytes)
        return fail(413, "Content Too Large");

    const QByteArray connection = request.header("connection");
    request.keepAlive = request.version == "HTTP/1.1" ? !hasConnectionOption(connection, "close")
                                                      : hasConnectionOption(connection, "keep-alive");
    m_bodyLength = static_cast<qsizetype>(contentLength.value_or(0));
    m_head = std::move(request);
    return m_state;
}

HttpRequest HttpRequestReader::takeRequest()
{
    // Outside Ready this gives a default request and leaves the state as it is.
    HttpRequest request = std::move(m_ready);
    m_ready = {};
    if (m_state == State::Ready)
        m_state = State::NeedMore;
    return request;
}

} // namespace gateway
