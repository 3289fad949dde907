/*
 * Carries a connection from its raw descriptor to an answered request. The listener passes each
 * descriptor to accept, which starts TLS and enters the socket in m_handshakes. That entry settles
 * how the handshake ends: drop and handOver both act only if they find it and remove it first, so
 * late signals change nothing. handOver then either starts an HttpConnection, whose requests go
 * through route to the handler, or leaves the socket to refuse. The handshakes, served connections
 * and refusals are counted together to limit new ones.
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

#include "Logging.h"

using namespace Qt::StringLiterals;

namespace gateway {

std::optional<QSslConfiguration> HttpsServer::loadIdentity(
    const QString& certFile, const QString& keyFile, QString& error)
{
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certFile, QSsl::Pem);
    // The first certificate in the file has to be the server's own, with its issuers after it,
    // because the list is presented in file order.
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
    // The PEM is tried as each key type in turn; QSslKey is null when the type does not fit, so an
    // RSA key fails the first round and loads in the second.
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

// Accepts every descriptor at once and hands it over; nothing waits in a pending queue. Qt stops
// accepting when accept() fails for want of descriptors (EMFILE) and never starts again by itself:
// the listener tries again shortly, and as soon as a connection frees one.
class HttpsServer::Listener final : public QTcpServer
{
public:
    static constexpr int kRetryMs = 100;

    explicit Listener(HttpsServer& owner)
        : m_owner(owner)
    {
        m_retry.setSingleShot(true);
        m_retry.setInterval(kRetryMs);
        connect(&m_retry, &QTimer::timeout, this, &Listener::resume);
        connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
            // Errors during a pause are not logged again. A retry that fails is, because resume
            // has cleared the flag by then.
            if (!m_paused)
                qCWarning(lcGateway).noquote()
                    << "cannot accept connections:" << errorString() << "(" << error << "); trying again";
            m_paused = true;
            m_retry.start();
        });
    }

    // A descriptor was freed: a paused listener can take the next connection now.
    void resume()
    {
        // Runs for each freed socket as well as for the timer, so it must do nothing unless
        // paused. A timer still running after an early resume ends here too.
        if (!m_paused)
            return;
        m_paused = false;
        resumeAccepting();
    }

protected:
    void incomingConnection(qintptr descriptor) override { m_owner.accept(descriptor); }

private:
    HttpsServer& m_owner;
    QTimer m_retry;
    bool m_paused = false;
};

HttpsServer::HttpsServer(QSslConfiguration tls, Options options, HttpConnection::Dispatch handler, QObject* parent)
    : QObject(parent)
    , m_tls(std::move(tls))
    , m_options(std::move(options))
    , m_handler(std::move(handler))
    , m_listener(std::make_unique<Listener>(*this))
    , m_bodyBudget(
          std::make_shared<HttpConnection::BodyBudget>(HttpConnection::BodyBudget {m_options.maxHeldBodyBytes, 0}))
{
    // Set here, over whatever the caller's configuration says, so these two rules hold for every
    // socket that gets m_tls.
    m_tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients authenticate by their sign-in, not by certificate
    m_tls.setProtocol(QSsl::TlsV1_2OrLater);
}

HttpsServer::~HttpsServer()
{
    m_listener->close();
    for (const auto& [socket, deadline] : m_handshakes) {
        // Deleting a socket can emit signals that lead to drop, which would erase from the map
        // during this loop; hence the disconnect first.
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
    // After listen(0) this is the port the system chose; it is 0 while not listening.
    return m_listener->serverPort();
}

int HttpsServer::socketsInUse() const
{
    // A socket is in one group at a time: 100 handshakes, 128 served and 5 refusals make 233.
    return static_cast<int>(m_handshakes.size()) + m_openConnections + m_refusing;
}

void HttpsServer::accept(qintptr descriptor)
{
    // With the default of 128 the 257th socket is closed here, before any TLS work. The max keeps
    // room for two sockets even if maxConnections is 0 or less.
    if (socketsInUse() >= 2 * std::max(1, m_options.maxConnections)) {
        qCInfo(lcGateway) << "connection closed at once:" << socketsInUse() << "sockets in use";
        ::close(static_cast<int>(descriptor));
        // No socket object exists whose destruction would wake the listener, so it is told
        // directly.
        m_listener->resume();
        return;
    }
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        qCWarning(lcGateway).noquote() << "accepted connection dropped:" << socket->errorString();
        delete socket;
        ::close(static_cast<int>(descriptor));
        m_listener->resume();
        return;
    }
    // Each socket freed frees a descriptor for a listener that ran out of them.
    connect(socket, &QObject::destroyed, m_listener.get(), &Listener::resume);
    // Replies leave in one write; the last segment must not wait for an acknowledgement.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setSslConfiguration(m_tls);

    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    // Entered before encryption starts, since a signal that finds no entry is ignored. The timer
    // is the socket's child and goes with it.
    m_handshakes.emplace(socket, deadline);
    connect(deadline, &QTimer::timeout, this, [this, socket] { drop(socket, u"handshake not done in time"_s); });
    connect(socket, &QSslSocket::encrypted, this, [this, socket] { handOver(socket); });
    connect(socket, &QSslSocket::errorOccurred, this, [this, socket] { drop(socket, socket->errorString()); });
    connect(socket, &QSslSocket::sslErrors, this, [this, socket](const QList<QSslError>& errors) {
        drop(socket, errors.isEmpty() ? socket->errorString() : errors.constFirst().errorString());
    });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] { drop(socket, u"closed by the client"_s); });
    deadline->start(m_options.handshakeTimeoutMs);
    socket->startServerEncryption();
}

void HttpsServer::drop(QSslSocket* socket, const QString& why)
{
    // abort below can emit disconnected, and an error is often followed by it; only the first
    // caller gets past this line, so a handshake is logged and released once.
    if (m_handshakes.erase(socket) == 0)
        return;
    qCInfo(lcGateway).noquote() << "TLS handshake with" << socket->peerAddress().toString() << "refused:" << why;
    socket->disconnect(this);
    socket->abort();
    // Deferred because this usually runs inside a signal of the socket itself.
    socket->deleteLater();
}

void HttpsServer::handOver(QSslSocket* socket)
{
    const auto found = m_handshakes.find(socket);
    if (found == m_handshakes.end())
        return;
    // The deadline covers the handshake only. It can be deleted directly because encrypted, not
    // its own timeout, leads here.
    delete found->second;
    m_handshakes.erase(found);
    // Removes the handshake handlers, so a later error or close no longer reaches drop. The
    // destroyed connection to the listener has another receiver and stays.
    socket->disconnect(this);
    if (m_openConnections >= m_options.maxConnections) {
        qCInfo(lcGateway).noquote() << "connection of" << socket->peerAddress().toString() << "refused: 503, "
                                    << m_openConnections << "served already";
        refuse(socket);
        return;
    }
    auto dispatch = [this](const HttpRequest& request, HttpConnection::Respond respond) { route(request, respond); };
    auto* connection = new HttpConnection(socket, m_options.limits, dispatch, m_options.timeouts, m_bodyBudget, this);
    ++m_openConnections;
    // Frees the place at once, while the object lives on until the event loop deletes it, as it is
    // still emitting. The count relies on finished coming once per connection.
    connect(connection, &HttpConnection::finished, this, [this, connection] {
        --m_openConnections;
        connection->deleteLater();
    });
}

void HttpsServer::refuse(QSslSocket* socket)
{
    ++m_refusing;
    // The refusal counts until the socket object is gone, so clients slow to leave still use up
    // the limit in accept.
    connect(socket, &QObject::destroyed, this, [this] { --m_refusing; });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // A client that never reads its refusal is cut after the handshake deadline.
    QTimer::singleShot(m_options.handshakeTimeoutMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    HttpReply busy = HttpReply::plain(503, "Service Unavailable: too many connections\n");
    socket->write(busy.serialize(false));
    // Closes only after the pending bytes are written, so the 503 is not cut off.
    socket->disconnectFromHost();
    // If the socket is closed already, disconnected will not come again to delete it.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

void HttpsServer::route(const HttpRequest& request, const HttpConnection::Respond& respond)
{
    // The path is tested before the method, so a GET for an unknown path gets 404, not 405.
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
