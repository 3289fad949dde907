#pragma once

#include <optional>

#include <QObject>
#include <QSslConfiguration>
#include <QSslServer>

#include "HttpConnection.h"

namespace gateway {

// HTTPS on the loopback host with one path. Requests for other paths get 404, other methods 405;
// each request that was read whole goes to the handler.
class HttpsServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpsServer)

public:
    struct Options
    {
        QByteArray path;
        HttpRequestReader::Limits limits;
        int idleTimeoutMs = 60'000;
        int handshakeTimeoutMs = 10'000;
    };

    // The server side of TLS from a PEM certificate (chain) and an unencrypted PEM key; the error
    // text in `error` when they cannot be used.
    static std::optional<QSslConfiguration> loadIdentity(
        const QString& certFile, const QString& keyFile, QString& error);

    HttpsServer(QSslConfiguration tls, Options options, HttpConnection::Dispatch handler, QObject* parent = nullptr);
    ~HttpsServer() override;

    // Listens on 127.0.0.1; port 0 takes a free one. The error text when it cannot.
    std::optional<QString> listen(quint16 port);
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    [[nodiscard]] int openConnections() const { return m_openConnections; }

private:
    void acceptConnections();
    void route(const HttpRequest& request, const HttpConnection::Respond& respond);

    QSslServer m_server;
    Options m_options;
    HttpConnection::Dispatch m_handler;
    int m_openConnections = 0;
};

} // namespace gateway
