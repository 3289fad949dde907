#include "platform/remoting/HttpClientConnection.h"

#include <QMetaObject>
#include <QSslConfiguration>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/socket.h>
#endif

using namespace Qt::StringLiterals;

namespace platform::remoting {

namespace {

// What the socket buffers, and what one read takes: with the reply cap, this bounds what a reply
// can make the client hold.
constexpr qint64 kReadChunkBytes = 64 * 1024;

// Whether the server sent anything (a TLS close, the end of the stream, stray bytes) on a
// connection with no request in flight. Looks without reading.
bool peerSentSomething(qintptr descriptor)
{
#ifdef Q_OS_UNIX
    if (descriptor < 0)
        return false;
    char byte = 0;
    const auto n = ::recv(static_cast<int>(descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
#else
    Q_UNUSED(descriptor);
    return false;
#endif
}

} // namespace

HttpClientConnection::HttpClientConnection(Target target, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
{
    m_socket.setReadBufferSize(kReadChunkBytes);
    m_stall.setSingleShot(true);
    m_deadline.setSingleShot(true);
    connect(&m_stall, &QTimer::timeout, this,
        [this] { fail(Failure::Stalled, u"no transfer for %1 ms"_s.arg(m_exchange.stallTimeout.count())); });
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        fail(Failure::DeadlinePassed, u"no complete reply within %1 ms"_s.arg(m_exchange.deadline.count()));
    });
    connect(&m_socket, &QAbstractSocket::connected, this, [this] {
        // Qt's socket leaves Nagle's algorithm on: the end of a request would wait for the
        // server's delayed acknowledgement.
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        progressed();
        if (!m_target.tls)
            writeRequest();
    });
    connect(&m_socket, &QSslSocket::encrypted, this, [this] {
        progressed();
        writeRequest();
    });
    connect(&m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        for (const QSslError& error : errors)
            m_sslErrors += (m_sslErrors.isEmpty() ? QString() : u"; "_s) + error.errorString();
    });
    connect(&m_socket, &QIODevice::bytesWritten, this, &HttpClientConnection::progressed);
    connect(&m_socket, &QSslSocket::encryptedBytesWritten, this, &HttpClientConnection::progressed);
    connect(&m_socket, &QIODevice::readyRead, this, &HttpClientConnection::readReply);
    connect(&m_socket, &QAbstractSocket::disconnected, this, &HttpClientConnection::peerClosed);
    connect(&m_socket, &QAbstractSocket::errorOccurred, this, &HttpClientConnection::socketError);
}

HttpClientConnection::~HttpClientConnection()
{
    disconnect(&m_socket, nullptr, this, nullptr);
    m_socket.abort();
}

bool HttpClientConnection::reusable()
{
    if (m_state != State::Idle)
        return false;
    if (m_socket.state() != QAbstractSocket::ConnectedState || m_socket.bytesAvailable() > 0
        || peerSentSomething(m_socket.socketDescriptor())) {
        drop();
        return false;
    }
    return true;
}

void HttpClientConnection::start(Exchange exchange, Finished finished)
{
    Q_ASSERT(m_state == State::New || m_state == State::Idle);
    m_exchange = std::move(exchange);
    m_finished = std::move(finished);
    m_reader.emplace(m_exchange.limits);
    m_written = false;
    m_bytesRead = 0;
    ++m_exchanges;
    m_deadline.start(m_exchange.deadline);
    m_stall.start(m_exchange.stallTimeout);
    if (m_state == State::Idle) {
        m_state = State::Busy;
        writeRequest(); // only buffers: the socket reports nothing from inside write()
        return;
    }
    m_state = State::Connecting;
    // A refused connection on loopback is known at once; the answer must still come later.
    QMetaObject::invokeMethod(this, &HttpClientConnection::connectNow, Qt::QueuedConnection);
}

void HttpClientConnection::connectNow()
{
    if (m_state != State::Connecting)
        return;
    if (!m_target.tls) {
        m_socket.connectToHost(m_target.host, m_target.port);
        return;
    }
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_target.caCertificates.isEmpty())
        ssl.setCaCertificates(m_target.caCertificates);
    m_socket.setSslConfiguration(ssl);
    m_socket.setPeerVerifyName(m_target.host);
    m_socket.connectToHostEncrypted(m_target.host, m_target.port);
}

void HttpClientConnection::writeRequest()
{
    if (m_state == State::Connecting)
        m_state = State::Busy;
    if (m_state != State::Busy || m_written)
        return;
    // From here on the server may receive the request: it is never written again.
    m_written = true;
    m_socket.write(std::exchange(m_exchange.request, {}));
}

void HttpClientConnection::progressed()
{
    if (busy())
        m_stall.start(m_exchange.stallTimeout);
}

void HttpClientConnection::readReply()
{
    if (m_state != State::Busy) {
        // Bytes nobody asked for: the connection cannot be trusted with another request.
        if (m_state == State::Idle)
            drop();
        return;
    }
    progressed();
    while (m_state == State::Busy && m_socket.bytesAvailable() > 0) {
        const QByteArray chunk = m_socket.read(kReadChunkBytes);
        m_bytesRead += chunk.size();
        switch (m_reader->feed(chunk)) {
        case HttpReplyReader::State::NeedMore:
            break;
        case HttpReplyReader::State::Done:
            complete();
            return;
        case HttpReplyReader::State::Failed:
            fail(m_reader->failure() == HttpReplyReader::Failure::TooLarge ? Failure::TooLarge : Failure::Malformed,
                m_reader->error());
            return;
        }
    }
}

void HttpClientConnection::peerClosed()
{
    if (m_state == State::Idle) {
        drop();
        return;
    }
    if (m_state != State::Busy && m_state != State::Connecting)
        return;
    readReply(); // what arrived before the close
    if (m_state != State::Busy && m_state != State::Connecting)
        return;
    if (m_reader->finish() == HttpReplyReader::State::Done) {
        complete();
        return;
    }
    if (!m_written)
        fail(Failure::Connect, u"the connection closed before the request was sent"_s);
    else
        fail(Failure::Lost, m_reader->error());
}

void HttpClientConnection::socketError(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::RemoteHostClosedError) {
        peerClosed();
        return;
    }
    if (m_state == State::Idle) {
        drop();
        return;
    }
    if (!busy())
        return;
    if (error == QAbstractSocket::SslHandshakeFailedError && !m_written) {
        fail(Failure::Certificate, m_sslErrors.isEmpty() ? m_socket.errorString() : m_sslErrors);
        return;
    }
    fail(m_written ? Failure::Lost : Failure::Connect, m_socket.errorString());
}

void HttpClientConnection::complete()
{
    m_stall.stop();
    m_deadline.stop();
    Reply reply {m_reader->status(), m_reader->reason(), m_reader->takeBody()};
    const bool reuse
        = m_reader->reusable() && m_socket.bytesToWrite() == 0 && m_socket.state() == QAbstractSocket::ConnectedState;
    m_reader.reset();
    if (reuse)
        m_state = State::Idle;
    else
        drop();
    // Last: the receiver may start the next exchange on this connection.
    std::exchange(m_finished, {})(std::move(reply));
}

void HttpClientConnection::fail(Failure failure, QString detail)
{
    if (!busy())
        return;
    m_stall.stop();
    m_deadline.stop();
    m_reader.reset();
    drop();
    std::exchange(m_finished, {})(Error {failure, m_written, std::move(detail)});
}

void HttpClientConnection::close()
{
    if (m_state == State::Idle || m_state == State::New) {
        m_state = State::Closed;
        m_socket.disconnectFromHost();
    }
}

void HttpClientConnection::drop()
{
    // Closed first: the socket reports its end synchronously from abort().
    m_state = State::Closed;
    m_socket.abort();
}

} // namespace platform::remoting
