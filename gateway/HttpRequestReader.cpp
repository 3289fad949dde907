#include "HttpRequestReader.h"

#include <algorithm>
#include <utility>

#include "platform/net/HttpGrammar.h"

namespace gateway {

namespace http = platform::net::http;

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
    if (!m_head) {
        // Empty lines before a request line are allowed and ignored.
        while (m_buffer.startsWith(http::kCrLf))
            m_buffer.remove(0, http::kCrLf.size());
        if (m_buffer.size() == 1 && m_buffer[0] == '\r')
            return m_state;
        // Only the bytes within the limit are looked at, so a split request reads the same as a whole one.
        const QByteArrayView window
            = QByteArrayView(m_buffer).first(std::min(m_buffer.size(), m_limits.maxHeaderBytes));
        m_scanned = std::min(m_scanned, window.size());
        const http::HeadEnd end = http::findHeadEnd(window, m_scanned);
        if (end.state == http::HeadEnd::State::BareLineFeed)
            return fail(400, "Bad Request");
        if (end.state == http::HeadEnd::State::NeedMore) {
            if (m_buffer.size() > m_limits.maxHeaderBytes)
                return fail(431, "Request Header Fields Too Large");
            return m_state;
        }
        if (parseHead(end.size - 2 * http::kCrLf.size()) == State::Failed)
            return m_state;
        m_buffer.remove(0, end.size);
        m_scanned = 0;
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
    const qsizetype firstLineEnd = head.indexOf(http::kCrLf);
    const auto requestLine = http::parseRequestLine(firstLineEnd < 0 ? head : head.first(firstLineEnd));
    if (!requestLine)
        return fail(400, "Bad Request");
    const auto path = http::targetPath(requestLine->target);
    if (!path)
        return fail(400, "Bad Request");
    const auto minorVersion = http::http1MinorVersion(requestLine->version);
    if (!minorVersion || *minorVersion > 1) {
        const bool httpVersion = requestLine->version.startsWith("HTTP/") && requestLine->version.size() == 8
            && requestLine->version[6] == '.';
        return httpVersion ? fail(505, "HTTP Version Not Supported") : fail(400, "Bad Request");
    }

    http::FieldsOrError parsed
        = http::parseFields(firstLineEnd < 0 ? QByteArrayView() : head.sliced(firstLineEnd + http::kCrLf.size()));
    if (parsed.error)
        return parsed.error->problem == http::Problem::TooLarge ? fail(413, "Content Too Large")
                                                                : fail(400, "Bad Request");
    http::Fields& fields = *parsed.fields;
    // An AMF client sends its body with a known length.
    if (!fields.transferCodings.empty())
        return fail(501, "Not Implemented");

    HttpRequest request;
    request.method = requestLine->method.toByteArray();
    request.path = *path;
    request.version = requestLine->version.toByteArray();
    if (!fields.contentLength && request.method == "POST")
        return fail(411, "Length Required");
    if (fields.contentLength.value_or(0) > m_limits.maxBodyBytes)
        return fail(413, "Content Too Large");
    request.keepAlive = fields.persistent(*minorVersion);
    for (http::Field& field : fields.all)
        request.headers.emplace_back(std::move(field.name), std::move(field.value));
    m_bodyLength = static_cast<qsizetype>(fields.contentLength.value_or(0));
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
