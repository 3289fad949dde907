/*
 * Passes bytes unchanged between clients and a gateway on the local host, and can cut a connection
 * on demand. While a cut is armed, the next bytes from any gateway connection are thrown away and
 * both sides are aborted, so the gateway has answered but the client never hears it. One cut
 * disarms itself and is counted.
 */
#include "CuttingRelay.h"

#include <QTcpSocket>

namespace gateway::testing {

CuttingRelay::CuttingRelay(const QUrl& gateway)
    : m_gateway(gateway)
{
    connect(&m_server, &QTcpServer::newConnection, this, &CuttingRelay::accept);
    // Port 0 lets the system pick a free port, which url() then reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
}

CuttingRelay::~CuttingRelay() = default;

QUrl CuttingRelay::url() const
{
    // Scheme, host and path stay as they are; only the port leads to the relay.
    QUrl url = m_gateway;
    url.setPort(m_server.serverPort());
    return url;
}

void CuttingRelay::accept()
{
    // One signal may stand for several waiting clients, so the queue is emptied.
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        auto* upstream = new QTcpSocket(client); // goes with the client's side
        // Aborting an open socket emits disconnected, which runs this again through the
        // connections below. It comes to an end because aborting a closed socket does nothing.
        const auto closeBoth = [client, upstream] {
            upstream->abort();
            client->abort();
            client->deleteLater();
        };
        connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] {
            // Written before the connection is up, the bytes wait in the socket's buffer.
            upstream->write(client->readAll());
        });
        connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream, closeBoth] {
            const QByteArray reply = upstream->readAll();
            if (m_cutArmed) {
                m_cutArmed = false;
                ++m_cuts;
                closeBoth();
                return;
            }
            client->write(reply);
        });
        connect(client, &QTcpSocket::disconnected, upstream, closeBoth);
        connect(upstream, &QTcpSocket::disconnected, client, closeBoth);
        upstream->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_gateway.port()));
    }
}

} // namespace gateway::testing
