#pragma once

#include <deque>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

#include "platform/net/NetworkBackend.h"
#include "platform/remoting/HttpClientConnection.h"

namespace platform::net {

// The HTTP/1.1 client of one endpoint: each request is one POST, written whole in one buffer, on a
// connection that is free, or on a new one up to a few per endpoint; the rest wait their turn.
class ConnectionPool final : public QObject, public HttpPoster
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConnectionPool)

public:
    ConnectionPool(QUrl endpoint, QByteArray contentType, QObject* parent = nullptr);
    // The connections are children: they go with the pool, and the answers still due with them.
    ~ConnectionPool() override;

    void post(PostRequest request, Posted posted) override;
    void closeIdleConnections() override;

private:
    struct Waiting
    {
        remoting::HttpClientConnection::Exchange exchange;
        Posted posted;
    };

    void dispatch();
    remoting::HttpClientConnection* freeConnection();
    // Lets a closed connection go now, so that the next request does not wait for its end.
    void release(remoting::HttpClientConnection* connection);
    void finished(remoting::HttpClientConnection* connection, Posted posted, TransportOutcome outcome);

    QUrl m_endpoint;
    QByteArray m_head; // of every request, up to its Content-Length value
    std::deque<Waiting> m_waiting;
    QList<remoting::HttpClientConnection*> m_connections;
};

} // namespace platform::net
