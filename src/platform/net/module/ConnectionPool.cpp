#include "platform/net/module/ConnectionPool.h"

#include <utility>

using namespace Qt::StringLiterals;
using platform::remoting::HttpClientConnection;

namespace platform::net {

namespace {

// Requests waiting beyond this many connections per endpoint wait for one of them to be free.
constexpr qsizetype kMaxConnections = 4;

} // namespace

ConnectionPool::ConnectionPool(QUrl endpoint, QByteArray contentType, QObject* parent)
    : QObject(parent)
    , m_endpoint(std::move(endpoint))
{
    QByteArray target = m_endpoint.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (m_endpoint.hasQuery())
        target += '?' + m_endpoint.query(QUrl::FullyEncoded).toLatin1();
    m_head = "POST " + target
        + " HTTP/1.1\r\nHost: " + m_endpoint.authority(QUrl::RemoveUserInfo | QUrl::FullyEncoded).toLatin1()
        + "\r\nContent-Type: " + contentType + "\r\nContent-Length: ";
}

ConnectionPool::~ConnectionPool() = default;

void ConnectionPool::post(PostRequest request, Posted posted)
{
    // The whole request in one buffer, for one write.
    const QByteArray length = QByteArray::number(request.body.size());
    static constexpr QByteArrayView kEnd = "\r\nConnection: keep-alive\r\n\r\n";
    HttpClientConnection::Exchange exchange;
    exchange.request.reserve(m_head.size() + length.size() + kEnd.size() + request.body.size());
    exchange.request.append(m_head).append(length).append(kEnd).append(request.body);
    exchange.stallTimeout = request.stallTimeout;
    exchange.deadline = request.deadline;
    exchange.idleLimit = request.idleLimit;
    exchange.limits.maxBodyBytes = request.maxBodyBytes;
    m_waiting.push_back({std::move(exchange), std::move(posted)});
    dispatch();
}

void ConnectionPool::closeIdleConnections()
{
    for (HttpClientConnection* connection : std::as_const(m_connections))
        connection->close();
}

HttpClientConnection* ConnectionPool::freeConnection()
{
    HttpClientConnection* free = nullptr;
    for (qsizetype i = m_connections.size() - 1; i >= 0; --i) {
        HttpClientConnection* connection = m_connections[i];
        if (!free && connection->reusable()) {
            free = connection;
        } else if (connection->closed()) {
            m_connections.removeAt(i);
            connection->deleteLater(); // it may be the one reporting now
        }
    }
    if (free || m_connections.size() >= kMaxConnections)
        return free;
    HttpClientConnection::Target target;
    target.host = m_endpoint.host();
    target.tls = m_endpoint.scheme() == u"https"_s;
    target.port = static_cast<quint16>(m_endpoint.port(target.tls ? 443 : 80));
    auto* connection = new HttpClientConnection(std::move(target), this);
    // Queued: a connection retires from inside its own calls, some of them made while the list is walked.
    connect(
        connection, &HttpClientConnection::retired, connection, [this, connection] { release(connection); },
        Qt::QueuedConnection);
    m_connections.push_back(connection);
    return connection;
}

void ConnectionPool::dispatch()
{
    while (!m_waiting.empty()) {
        HttpClientConnection* connection = freeConnection();
        if (!connection)
            return;
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        connection->start(std::move(next.exchange),
            [this, connection, posted = std::move(next.posted)](
                TransportOutcome outcome) mutable { finished(connection, std::move(posted), std::move(outcome)); });
    }
}

void ConnectionPool::release(HttpClientConnection* connection)
{
    if (connection->closed() && m_connections.removeOne(connection))
        connection->deleteLater(); // it may be the one reporting now
}

void ConnectionPool::finished(HttpClientConnection* connection, Posted posted, TransportOutcome outcome)
{
    const qint64 bytesRead = connection->bytesRead();
    release(connection); // one that failed, or that the reply closed
    dispatch();
    // Last: the receiver may destroy the pool.
    posted(std::move(outcome), bytesRead);
}

} // namespace platform::net
