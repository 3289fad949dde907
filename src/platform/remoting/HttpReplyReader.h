#pragma once

#include <optional>
#include <utility>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform::remoting {

// Reads one HTTP/1.x reply from a byte stream as it arrives: the status line, the headers, and a
// body framed by Content-Length, by chunks, or by the end of the connection. Interim (1xx) replies
// are skipped. Both limits are checked before bytes are kept, so a reply can make the reader hold
// at most the largest head plus the largest body plus the bytes of one feed. The same bytes read
// the same however they are split: every decision waits for the bytes it depends on, and no more.
class HttpReplyReader final
{
public:
    struct Limits
    {
        qsizetype maxHeadBytes = 16 * 1024;
        qsizetype maxBodyBytes = 32 * 1024 * 1024;
    };

    enum class State { NeedMore, Done, Failed };
    enum class Failure { None, Malformed, TooLarge, Truncated };

    explicit HttpReplyReader(Limits limits)
        : m_limits(limits)
    { }

    State feed(QByteArrayView bytes);
    // The peer closed the connection: ends a body that runs to the close, anything else is cut short.
    State finish();

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] Failure failure() const { return m_failure; }
    [[nodiscard]] const QString& error() const { return m_error; }
    // Whether any byte of the reply has been seen.
    [[nodiscard]] bool started() const { return m_started; }

    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const QByteArray& reason() const { return m_reason; }
    [[nodiscard]] const QByteArray& body() const { return m_body; }
    QByteArray takeBody() { return std::exchange(m_body, {}); }
    // Whether the connection may carry another request: the server did not ask to close it, the body
    // had its own framing, and nothing came after the reply.
    [[nodiscard]] bool reusable() const { return m_state == State::Done && m_keepAlive && !m_excess; }
    // How long the server said it keeps an idle connection (Keep-Alive: timeout=N), in seconds.
    [[nodiscard]] std::optional<qint64> keepAliveTimeout() const { return m_keepAliveTimeout; }

private:
    enum class Phase { Head, Fixed, ChunkSize, ChunkData, ChunkEnd, Trailers, UntilClose };

    State parse();
    bool parseHead(QByteArrayView head);
    State fail(Failure failure, QString error);
    State done();
    // Moves up to `wanted` bytes of the pending input to the body.
    qsizetype takeBody(qsizetype wanted);

    Limits m_limits;
    State m_state = State::NeedMore;
    Failure m_failure = Failure::None;
    QString m_error;
    Phase m_phase = Phase::Head;
    QByteArray m_pending; // received, not yet read
    qsizetype m_scanned = 0; // of the pending head, looked at for its end already
    QByteArray m_body;
    qsizetype m_remaining = 0; // of the fixed body or the current chunk
    qsizetype m_trailerBytes = 0;
    int m_status = 0;
    QByteArray m_reason;
    bool m_started = false;
    bool m_keepAlive = true;
    std::optional<qint64> m_keepAliveTimeout;
    bool m_excess = false;
};

} // namespace platform::remoting
