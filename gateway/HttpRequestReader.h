#pragma once

#include <optional>

#include <QByteArray>

#include "HttpRequest.h"

namespace gateway {

// Reads HTTP/1.1 requests from a byte stream, one after the other on a kept-alive connection, with
// the grammar the app's reply reader uses (platform/net/HttpGrammar.h). Only what an AMF client
// sends is accepted: a request line, headers, and a body of known length (no chunked transfer). Every limit is checked
// before the bytes are buffered, so a client can never make the server hold more than the largest request.
class HttpRequestReader final
{
public:
    struct Limits
    {
        qsizetype maxHeaderBytes = 16 * 1024;
        qsizetype maxBodyBytes = 8 * 1024 * 1024;
    };

    enum class State { NeedMore, Ready, Failed };

    struct Failure
    {
        int status = 400;
        QByteArray reason;
    };

    explicit HttpRequestReader(Limits limits)
        : m_limits(limits)
    { }

    // Appends received bytes and reads as far as they go.
    State feed(const QByteArray& bytes);
    // Reads on from the bytes already held (after a request was taken).
    State resume();

    [[nodiscard]] State state() const { return m_state; }
    // The request read; valid once, when the state is Ready. Bytes after it stay for the next one.
    HttpRequest takeRequest();
    [[nodiscard]] const Failure& failure() const { return m_failure; }
    [[nodiscard]] bool hasBufferedBytes() const { return !m_buffer.isEmpty(); }
    // Whether a request has begun arriving and is not read whole yet.
    // The length of the body of the request whose head has been read; 0 before.
    [[nodiscard]] qsizetype expectedBodyBytes() const { return m_head ? m_bodyLength : 0; }
    [[nodiscard]] bool inRequest() const { return m_state == State::NeedMore && (m_head || !m_buffer.isEmpty()); }

private:
    State fail(int status, const char* reason);
    State parseHead(qsizetype headEnd);

    Limits m_limits;
    State m_state = State::NeedMore;
    QByteArray m_buffer;
    qsizetype m_scanned = 0; // of the buffered head, looked at for its end already
    std::optional<HttpRequest> m_head; // head read, body still coming
    qsizetype m_bodyLength = 0;
    HttpRequest m_ready;
    Failure m_failure;
};

} // namespace gateway
