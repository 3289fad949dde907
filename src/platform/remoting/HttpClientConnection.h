#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include "platform/net/NetworkBackend.h"
#include "platform/remoting/HttpReplyReader.h"
#include "platform/remoting/TlsClientSession.h"

namespace platform::remoting {

// One HTTP/1.1 connection of a channel, over TLS (or plain TCP for an http endpoint), kept open
// between exchanges and carrying one at a time. The whole request goes out in one write on a
// socket without Nagle's delay, on a new connection together with the end of the handshake. A request is written at
// most once: whatever happens after it went out is reported, never retried here. TLS is a TlsClientSession over the
// socket, on the trust store's shared context (platform::net::TrustStore). A connection kept open is given up before
// the server's idle time-out can close it under a request: it is never reused once it has been idle for its limit (the
// exchange's own, shortened to what the server announced with Keep-Alive: timeout=N), and it closes itself then.
class HttpClientConnection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpClientConnection)

public:
    struct Target
    {
        QString host;
        quint16 port = 0;
        bool tls = true;
    };
    struct Exchange
    {
        QByteArray request; // head and body, ready for the wire
        std::chrono::milliseconds stallTimeout {60000}; // with no byte moving either way
        std::chrono::milliseconds deadline {120000}; // from start to the last byte of the reply
        HttpReplyReader::Limits limits;
        // The longest this connection may then wait idle for its next exchange.
        std::chrono::milliseconds idleLimit {4000};
    };
    using Reply = net::HttpReply;
    using Failure = net::TransportFailure;
    using Error = net::TransportError;
    using Outcome = net::TransportOutcome;
    using Finished = std::function<void(Outcome)>;

    explicit HttpClientConnection(Target target, QObject* parent = nullptr);
    ~HttpClientConnection() override;

    // Between exchanges, still open, idle for less than its limit, and nothing came from the server
    // since the last reply (a server that closed a kept-alive connection has sent its close by then).
    [[nodiscard]] bool reusable();
    [[nodiscard]] bool busy() const { return m_state == State::Connecting || m_state == State::Busy; }
    [[nodiscard]] bool closed() const { return m_state == State::Closed; }
    // Whether an exchange has already been carried.
    [[nodiscard]] bool used() const { return m_exchanges > 0; }
    // Decrypted bytes read from the server for the current or the last exchange.
    [[nodiscard]] qint64 bytesRead() const { return m_bytesRead; }

    // The idle limit for an exchange whose limit is `ours` when the server said it keeps an idle
    // connection `serverSeconds`: short of the server's by a margin for the time a request takes to
    // reach it.
    [[nodiscard]] static std::chrono::milliseconds idleLimitFor(
        std::chrono::milliseconds ours, std::optional<qint64> serverSeconds);

    // Starts an exchange on a new or reusable connection. `finished` runs exactly once, later (never
    // from inside start()), unless the connection is destroyed first. It runs from the event loop,
    // never from inside a signal of the socket, so it may destroy the connection.
    void start(Exchange exchange, Finished finished);
    // Closes an idle connection.
    void close();

signals:
    // Closed, with no answer still due: nothing more will come of it. Its owner can let it go now
    // rather than on the next exchange, which then does not wait for its end.
    void retired();

private:
    // Answering: the reply is read and its answer is on its way; the connection is not free until then.
    enum class State { New, Connecting, Busy, Answering, Idle, Closed };

    void connectNow();
    void writeRequest();
    void readReply();
    void peerClosed();
    void endOfStream();
    void handshake();
    void readUnasked();
    [[nodiscard]] qsizetype readPlain();
    void flushTls();
    void socketError(QAbstractSocket::SocketError error);
    void progressed();
    void complete();
    void fail(Failure failure, QString detail);
    void answer(Outcome outcome);
    void drop();
    void retireIfDone();
    void startTls();
    [[nodiscard]] QString peer() const;

    Target m_target;
    QTcpSocket m_socket;
    std::unique_ptr<TlsClientSession> m_tls;
    QByteArray m_plain; // what one read of the session decrypts into
    State m_state = State::New;
    Exchange m_exchange;
    Finished m_finished;
    std::optional<HttpReplyReader> m_reader;
    bool m_written = false;
    QTimer m_stall;
    QTimer m_deadline;
    QTimer m_idle; // closes the connection at its idle limit
    QElapsedTimer m_idleSince;
    std::chrono::milliseconds m_idleLimit {0};
    int m_exchanges = 0;
    qint64 m_bytesRead = 0;
};

} // namespace platform::remoting
