/*
 * Accepts TLS connections, cuts the bytes of each into HTTP requests, and writes back what the
 * handler returns. accept() sets up a socket and its signals, and readFrom() collects bytes in a
 * buffer per socket until a request is whole, records it and answers it. The idle timer ties the
 * two together: readFrom() starts it after an answer, and accept()'s readyRead slot stops it when
 * more bytes come.
 */
#include "TestHttpsServer.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

TestHttpsServer::TestHttpsServer(QObject* parent)
    : QObject(parent)
{
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    const auto chain = QSslCertificate::fromPath(certificateFile());
    if (!chain.isEmpty())
        ssl.setLocalCertificate(chain.front());
    QFile keyFileHandle(keyFile());
    if (keyFileHandle.open(QIODevice::ReadOnly))
        ssl.setPrivateKey(QSslKey(&keyFileHandle, QSsl::Rsa, QSsl::Pem));
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone); // clients present no certificate
    m_server.setSslConfiguration(ssl);
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &TestHttpsServer::accept);
}

TestHttpsServer::~TestHttpsServer() = default;

// Starts from the current configuration, so the peer verify mode set in the constructor stays.
// Connections already accepted keep the identity they began with.
void TestHttpsServer::setIdentity(const QSslCertificate& certificate, const QSslKey& key)
{
    QSslConfiguration ssl = m_server.sslConfiguration();
    ssl.setLocalCertificate(certificate);
    ssl.setPrivateKey(key);
    m_server.setSslConfiguration(ssl);
}

bool TestHttpsServer::listen()
{
    // Port 0 lets the system pick a free port; port() tells which one, so url() is of use only
    // after this.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 TestHttpsServer::port() const
{
    return m_server.serverPort();
}

QUrl TestHttpsServer::url(const QString& path) const
{
    QUrl url;
    url.setScheme(u"https"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(port());
    url.setPath(path);
    return url;
}

QString TestHttpsServer::caFile()
{
    return QStringLiteral(TRUNEL_TEST_CERTS_DIR "/test-ca.pem");
}

QString TestHttpsServer::certificateFile()
{
    return QStringLiteral(TRUNEL_TEST_CERTS_DIR "/localhost.pem");
}

QString TestHttpsServer::keyFile()
{
    return QStringLiteral(TRUNEL_TEST_CERTS_DIR "/localhost.key");
}

QList<QSslCertificate> TestHttpsServer::caCertificates()
{
    return QSslCertificate::fromPath(caFile());
}

void TestHttpsServer::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* pending = m_server.nextPendingConnection()) {
        auto* socket = qobject_cast<QSslSocket*>(pending);
        if (!socket) {
            pending->deleteLater();
            continue;
        }
        ++m_connections;
        ++m_open;
        socket->setParent(this);
        connect(socket, &QIODevice::readyRead, this, [this, socket] {
            // Any bytes stop the idle timer, even a part of a request, so a slow sender is not cut
            // off halfway.
            if (auto* idle = socket->findChild<QTimer*>(u"keepAlive"_s))
                idle->stop();
            readFrom(socket);
        });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
            --m_open;
            // The buffer is keyed by the socket's address, so it goes before the socket does; a
            // later socket could get the same address.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        // Bytes that came before the slot was connected raise no new signal, so they are read
        // here.
        readFrom(socket);
    }
}

// Takes as many whole requests as the buffer holds and leaves the rest for the next readyRead. For
// one request the order of the checks decides: hang wins over send, send over close, and close
// over a normal answer.
void TestHttpsServer::readFrom(QSslSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        // Lines are split at the line feed alone; trimming takes off the carriage return left at
        // the end.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // A line without a colon, or with nothing before it, is skipped. Of two headers with
            // the same name the later one stays.
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // With the blank line found at 50 and a content-length of 10, the buffer must hold 50 + 4
        // + 10 = 64 bytes. Without that header the length is 0.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        // Recorded before the answer is chosen, so requests() also shows those that hang or are
        // cut off.
        m_requests.push_back(request);

        const Response response = m_handler ? m_handler(request) : Response {404, {}, "text/plain", false, false};
        if (response.hang)
            continue;
        if (response.send) {
            response.send(*socket);
            continue;
        }
        if (response.close) {
            socket->disconnectFromHost();
            // Leaves the loop at once: the disconnected slot may already have removed the entry
            // that `buffer` refers to.
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + (response.status == 200 ? " OK" : " Error")
            + "\r\nContent-Type: " + response.contentType
            + "\r\nContent-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: keep-alive\r\n";
        if (m_announcedKeepAlive > 0)
            out += "Keep-Alive: timeout=" + QByteArray::number(m_announcedKeepAlive) + "\r\n";
        socket->write(out + "\r\n" + response.body);
        if (response.closeAfter) {
            // Qt sends what is still waiting to be written before it closes, so the answer goes
            // out whole.
            socket->disconnectFromHost();
            return;
        }
        if (m_keepAliveMs > 0) {
            // A new answer starts the wait anew; the next request stops it (see accept()).
            auto* idle = socket->findChild<QTimer*>(u"keepAlive"_s);
            if (!idle) {
                // The timer is a child of the socket and goes with it; its object name is how
                // accept()'s slot finds it again.
                idle = new QTimer(socket);
                idle->setObjectName(u"keepAlive"_s);
                idle->setSingleShot(true);
                idle->setTimerType(Qt::PreciseTimer);
                connect(idle, &QTimer::timeout, socket, [socket] { socket->disconnectFromHost(); });
            }
            idle->start(m_keepAliveMs);
        }
    }
}
