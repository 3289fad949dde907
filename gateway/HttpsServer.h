#pragma once

#include <memory>
#include <optional>
#include <unordered_map>

#include <QObject>
#include <QSslConfiguration>

#include "HttpConnection.h"

class QSslSocket;
class QTimer;

namespace gateway {

// HTTPS on the loopback host with one path. Requests for other paths get 404, other methods 405;
// each request that was read whole goes to the handler.
//
// Every accepted descriptor is wrapped in a socket of our own and its handshake is bounded by a
// deadline, so aborted, silent or slow handshakes hold nothing for long and never stop accepting.
// Beyond `maxConnections` served connections a client gets, after its handshake, 503 with
// `Connection: close`; beyond twice that many sockets in all (handshakes included) a connection is
// closed as soon as it is accepted. A request whose body would take the bodies arriving at once
// past `maxHeldBodyBytes` gets 503 before its body is read.
class HttpsServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpsServer)

public:
    struct Options
    {
        QByteArray path;
        HttpRequestReader::Limits limits;
        HttpConnection::Timeouts timeouts;
        int handshakeTimeoutMs = 5'000;
        int maxConnections = 128;
        qsizetype maxHeldBodyBytes = 128 * 1024 * 1024; // of all requests arriving at once
    };

    // The server side of TLS from a PEM certificate (chain) and an unencrypted PEM key; the error
    // text in `error` when they cannot be used.
    static std::optional<QSslConfiguration> loadIdentity(
        const QString& certFile, const QString& keyFile, QString& error);

    HttpsServer(QSslConfiguration tls, Options options, HttpConnection::Dispatch handler, QObject* parent = nullptr);
    ~HttpsServer() override;

    // Listens on 127.0.0.1; port 0 takes a free one. The error text when it cannot.
    std::optional<QString> listen(quint16 port);
    [[nodiscard]] quint16 port() const;
    // Connections past their handshake that are being served.
    [[nodiscard]] int openConnections() const { return m_openConnections; }
    [[nodiscard]] int handshakesInProgress() const { return static_cast<int>(m_handshakes.size()); }
    // The body bytes the requests now arriving have announced.
    [[nodiscard]] qsizetype heldBodyBytes() const { return m_bodyBudget->held; }

private:
    class Listener;

    void accept(qintptr descriptor);
    void drop(QSslSocket* socket, const QString& why);
    void handOver(QSslSocket* socket);
    void refuse(QSslSocket* socket);
    void route(const HttpRequest& request, const HttpConnection::Respond& respond);
    [[nodiscard]] int socketsInUse() const;

    QSslConfiguration m_tls;
    Options m_options;
    HttpConnection::Dispatch m_handler;
    std::unique_ptr<Listener> m_listener;
    std::unordered_map<QSslSocket*, QTimer*> m_handshakes; // socket -> its handshake deadline
    std::shared_ptr<HttpConnection::BodyBudget> m_bodyBudget;
    int m_openConnections = 0;
    int m_refusing = 0;
};

} // namespace gateway
