#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "HttpReply.h"
#include "HttpRequestReader.h"

class QSslSocket;

namespace gateway {

// One kept-alive client connection: reads requests one after the other and answers each in turn.
// A request that cannot be read is answered with its HTTP status and the connection is closed, and
// so is one that is not read whole by its deadline (408). Its answers tell the client how long it
// waits idle for the next request, so that a client does not send one as it closes. A client's TLS
// close ends the connection at once.
class HttpConnection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpConnection)

public:
    using Respond = std::function<void(HttpReply)>;
    // Called for every request that was read whole; it answers through the callback, now or later.
    using Dispatch = std::function<void(const HttpRequest&, Respond)>;

    // The bytes of request bodies that all connections together may hold while they arrive; a
    // request that would go past it is refused with 503 before its body is read.
    struct BodyBudget
    {
        qsizetype limit = 0; // none when 0
        qsizetype held = 0;
    };

    struct Timeouts
    {
        int idleMs = 60'000; // between requests on a kept-alive connection
        int requestMs = 30'000; // from a request's first byte until it is read whole, however it trickles in
    };

    // Takes the socket over, encrypted.
    HttpConnection(QSslSocket* socket, HttpRequestReader::Limits limits, Dispatch dispatch, Timeouts timeouts,
        std::shared_ptr<BodyBudget> budget, QObject* parent);
    ~HttpConnection() override;

signals:
    // Once, when the connection is over; the owner then deletes it.
    void finished();

private:
    static constexpr qint64 kReadBufferBytes = 256 * 1024;
    // Replies the client has not read yet beyond which no further request is read.
    static constexpr qint64 kWriteBacklogBytes = 1024 * 1024;
    // How long a closing connection may take to flush before it is cut.
    static constexpr int kCloseGraceMs = 5'000;

    void onReadyRead();
    void processBuffered();
    void answer(const HttpReply& reply, bool keepAlive);
    void requestTimedOut();
    void waitForNextRequest();
    void readOnWhenWritten();
    [[nodiscard]] qint64 unsentBytes() const;
    bool reserveBody();
    void releaseBody();
    void close();
    void finish();
    [[nodiscard]] QString peer() const;

    QSslSocket* m_socket; // owned through the Qt parent
    HttpRequestReader m_reader;
    Dispatch m_dispatch;
    QTimer m_idleTimer;
    QTimer m_requestTimer;
    std::shared_ptr<BodyBudget> m_budget; // may be null
    qsizetype m_reservedBodyBytes = 0;
    bool m_awaitingReply = false;
    bool m_writeBlocked = false; // the client does not read its replies
    bool m_closing = false;
    bool m_finished = false;
    quint64 m_requestSerial = 0;
    int m_idleSeconds = 0;
};

} // namespace gateway
