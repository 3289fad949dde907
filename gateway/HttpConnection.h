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
// A request that cannot be read is answered with its HTTP status and the connection is closed.
class HttpConnection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpConnection)

public:
    using Respond = std::function<void(HttpReply)>;
    // Called for every request that was read whole; it answers through the callback, now or later.
    using Dispatch = std::function<void(const HttpRequest&, Respond)>;

    HttpConnection(
        QSslSocket* socket, HttpRequestReader::Limits limits, Dispatch dispatch, int idleTimeoutMs, QObject* parent);
    ~HttpConnection() override;

signals:
    // Once, when the connection is over; the owner then deletes it.
    void finished();

private:
    static constexpr qint64 kReadBufferBytes = 256 * 1024;

    void onReadyRead();
    void processBuffered();
    void answer(const HttpReply& reply, bool keepAlive);
    void close();
    void finish();

    QSslSocket* m_socket; // owned through the Qt parent
    HttpRequestReader m_reader;
    Dispatch m_dispatch;
    QTimer m_idleTimer;
    bool m_awaitingReply = false;
    bool m_closing = false;
    bool m_finished = false;
    quint64 m_requestSerial = 0;
};

} // namespace gateway
