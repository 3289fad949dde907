/*
 * Takes accepted descriptors through a TLS handshake and passes the finished ones to an
 * HttpConnection. The path is Listener, accept(), then handOver(), which either starts a served
 * connection or calls refuse(); drop() ends a handshake that fails or runs late. A socket counts
 * in one place at a time, m_handshakes, m_openConnections or m_refusing, and accept() limits their
 * sum. Requests come back through route() to the handler.
 */
#include "HttpsServer.h"

#include <algorithm>
#include <utility>

#include <unistd.h>

#include <QFile>
#include <QHostAddress>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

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
    // QSslKey must be told the algorithm, so they are tried in turn until one parses. An encrypted
    // key parses with neither, as no passphrase is given.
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

// Accepts every descriptor at once and hands it over; nothing waits in a pending queue.
class HttpsServer::Listener final : public QTcpServer
{
public:
    explicit Listener(HttpsServer& owner)
        : m_owner(owner)
    { }

protected:
    void incomingConnection(qintptr descriptor) override { m_owner.accept(descriptor); }

private:
    HttpsServer& m_owner;
};

// The budget is built from m_options because options has been moved from by then, which relies on
// the order the members are declared in.
HttpsServer::HttpsServer(QSslConfiguration tls, Options options, HttpConnection::Dispatch handler, QObject* parent)
    : QObject(parent)
    , m_tls(std::move(tls))
    , m_options(std::move(options))
    , m_handler(std::move(handler))
    , m_listener(std::make_unique<Listener>(*this))
    , m_bodyBudget(
          std::make_shared<HttpConnection::BodyBudget>(HttpConnection::BodyBudget {m_options.maxHeldBodyBytes, 0}))
{
    m_tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients authenticate by their sign-in, not by certificate
    m_tls.setProtocol(QSsl::TlsV1_2OrLater);
}

HttpsServer::~HttpsServer()
{
    m_listener->close();
    for (const auto& [socket, deadline] : m_handshakes) {
        // Disconnecting first keeps a signal sent during deletion from reaching drop(), which
        // would erase from the map being walked.
        socket->disconnect(this);
        delete socket;
    }
    m_handshakes.clear();
}

std::optional<QString> HttpsServer::listen(quint16 port)
{
    if (!m_listener->listen(QHostAddress::LocalHost, port))
        return m_listener->errorString();
    return std::nullopt;
}

quint16 HttpsServer::port() const
{
    return m_listener->serverPort();
}

int HttpsServer::socketsInUse() const
{
    return static_cast<int>(m_handshakes.size()) + m_openConnections + m_refusing;
}

void HttpsServer::accept(qintptr descriptor)
{
    // With 128 connections the limit is 256 sockets. A setting of 0 still lets 2 in, so that they
    // can be told 503.
    if (socketsInUse() >= 2 * std::max(1, m_options.maxConnections)) {
        ::close(static_cast<int>(descriptor));
        return;
    }
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(static_cast<int>(descriptor));
        return;
    }
    // Replies leave in one write; the last segment must not wait for an acknowledgement.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setSslConfiguration(m_tls);

    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    // Registered before the signals are connected and the handshake starts, since handOver() and
    // drop() ignore a socket that is not in the map.
    m_handshakes.emplace(socket, deadline);
    connect(deadline, &QTimer::timeout, this, [this, socket] { drop(socket); });
    connect(socket, &QSslSocket::encrypted, this, [this, socket] { handOver(socket); });
    connect(socket, &QSslSocket::errorOccurred, this, [this, socket] { drop(socket); });
    connect(socket, &QSslSocket::sslErrors, this, [this, socket] { drop(socket); });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] { drop(socket); });
    deadline->start(m_options.handshakeTimeoutMs);
    socket->startServerEncryption();
}

void HttpsServer::drop(QSslSocket* socket)
{
    // One failure can raise several signals, such as errorOccurred and disconnected; the erase
    // lets just the first act.
    if (m_handshakes.erase(socket) == 0)
        return;
    socket->disconnect(this);
    socket->abort();
    // Deletion is put off because the signal being handled may come from this socket or its timer.
    socket->deleteLater();
}

void HttpsServer::handOver(QSslSocket* socket)
{
    const auto found = m_handshakes.find(socket);
    if (found == m_handshakes.end())
        return;
    delete found->second;
    m_handshakes.erase(found);
    socket->disconnect(this);
    if (m_openConnections >= m_options.maxConnections) {
        refuse(socket);
        return;
    }
    auto dispatch = [this](const HttpRequest& request, HttpConnection::Respond respond) { route(request, respond); };
    auto* connection = new HttpConnection(socket, m_options.limits, dispatch, m_options.timeouts, m_bodyBudget, this);
    ++m_openConnections;
    // The count is right only if finished comes once per connection. The object is deleted later
    // because it is still sending the signal.
    connect(connection, &HttpConnection::finished, this, [this, connection] {
        --m_openConnections;
        connection->deleteLater();
    });
}

void HttpsServer::refuse(QSslSocket* socket)
{
    ++m_refusing;
    // Counted until the socket is destroyed, not just until the reply is written, so slow readers
    // still weigh on the limit in accept().
    connect(socket, &QObject::destroyed, this, [this] { --m_refusing; });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // A client that never reads its refusal is cut after the handshake deadline.
    QTimer::singleShot(m_options.handshakeTimeoutMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    HttpReply busy = HttpReply::plain(503, "Service Unavailable: too many connections\n");
    socket->write(busy.serialize(false));
    // Closes only once the pending reply has been written.
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

void HttpsServer::route(const HttpRequest& request, const HttpConnection::Respond& respond)
{
    // The path is checked first, so a GET for an unknown path gets 404, not 405.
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
