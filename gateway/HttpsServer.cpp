#include "HttpsServer.h"

#include <utility>

#include <QFile>
#include <QHostAddress>
#include <QSslKey>
#include <QSslSocket>

using namespace Qt::StringLiterals;

namespace gateway {

std::optional<QSslConfiguration> HttpsServer::loadIdentity(
    const QString& certFile, const QString& keyFile, QString& error)
{
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certFile, QSsl::Pem);
    if (chain.isEmpty() || chain.first().isNull()) {
        error = u"no PEM certificate in %1"_s.arg(certFile);
        return std::nullopt;
    }
    QFile keyIn(keyFile);
    if (!keyIn.open(QIODevice::ReadOnly)) {
        error = u"cannot read the key %1: %2"_s.arg(keyFile, keyIn.errorString());
        return std::nullopt;
    }
    const QByteArray pem = keyIn.readAll();
    QSslKey key;
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        key = QSslKey(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            break;
    }
    if (key.isNull()) {
        error = u"no usable private key in %1"_s.arg(keyFile);
        return std::nullopt;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    return tls;
}

HttpsServer::HttpsServer(QSslConfiguration tls, Options options, HttpConnection::Dispatch handler, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_handler(std::move(handler))
{
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients authenticate by their sign-in, not by certificate
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    m_server.setSslConfiguration(tls);
    m_server.setHandshakeTimeout(m_options.handshakeTimeoutMs);
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, &HttpsServer::acceptConnections);
}

HttpsServer::~HttpsServer()
{
    m_server.close();
}

std::optional<QString> HttpsServer::listen(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return m_server.errorString();
    return std::nullopt;
}

void HttpsServer::acceptConnections()
{
    while (m_server.hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection());
        if (!socket)
            continue;
        auto dispatch
            = [this](const HttpRequest& request, HttpConnection::Respond respond) { route(request, respond); };
        auto* connection = new HttpConnection(socket, m_options.limits, dispatch, m_options.idleTimeoutMs, this);
        ++m_openConnections;
        connect(connection, &HttpConnection::finished, this, [this, connection] {
            --m_openConnections;
            connection->deleteLater();
        });
    }
}

void HttpsServer::route(const HttpRequest& request, const HttpConnection::Respond& respond)
{
    if (request.path != m_options.path) {
        respond(HttpReply::plain(404, "Not Found\n"));
        return;
    }
    if (request.method != "POST") {
        respond(HttpReply::plain(405, "Method Not Allowed\n"));
        return;
    }
    m_handler(request, respond);
}

} // namespace gateway
