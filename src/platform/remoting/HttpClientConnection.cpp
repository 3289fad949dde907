#include "platform/remoting/HttpClientConnection.h"

#include <algorithm>

#include <QMetaObject>

#include "platform/Logging.h"
#include "platform/net/TrustStore.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/socket.h>
#endif

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace platform::remoting {

namespace {

// What the socket buffers, and what one read takes: with the reply cap, this bounds what a reply
// can make the client hold.
constexpr qint64 kReadChunkBytes = 64 * 1024;
// A TLS record's plain text at most.
constexpr qsizetype kPlainChunkBytes = 16 * 1024;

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

std::chrono::milliseconds HttpClientConnection::idleLimitFor(
    std::chrono::milliseconds ours, std::optional<qint64> serverSeconds)
{
    if (!serverSeconds)
        return ours;
    // Seconds past a day are as good as none said.
    const std::chrono::milliseconds server = std::chrono::seconds(std::min<qint64>(*serverSeconds, 86'400));
    return std::max(0ms, std::min(ours, server - std::min<std::chrono::milliseconds>(1s, server / 2)));
}

HttpClientConnection::HttpClientConnection(Target target, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
{
    m_socket.setReadBufferSize(kReadChunkBytes);
    m_stall.setSingleShot(true);
    m_deadline.setSingleShot(true);
    m_idle.setSingleShot(true);
    connect(&m_stall, &QTimer::timeout, this,
        [this] { fail(Failure::Stalled, u"no transfer for %1 ms"_s.arg(m_exchange.stallTimeout.count())); });
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        fail(Failure::DeadlinePassed, u"no complete reply within %1 ms"_s.arg(m_exchange.deadline.count()));
    });
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (m_state == State::Idle)
            close();
    });
    connect(&m_socket, &QAbstractSocket::connected, this, [this] {
        // Qt's socket leaves Nagle's algorithm on: the end of a request would wait for the
        // server's delayed acknowledgement.
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        progressed();
        if (m_tls)
            handshake(); // the ClientHello
        else
            writeRequest();
    });
    connect(&m_socket, &QIODevice::bytesWritten, this, &HttpClientConnection::progressed);
    connect(&m_socket, &QIODevice::readyRead, this, &HttpClientConnection::readReply);
    connect(&m_socket, &QAbstractSocket::disconnected, this, &HttpClientConnection::peerClosed);
    connect(&m_socket, &QAbstractSocket::errorOccurred, this, &HttpClientConnection::socketError);
}

HttpClientConnection::~HttpClientConnection()
{
    disconnect(&m_socket, nullptr, this, nullptr);
    m_socket.abort();
}

QString HttpClientConnection::peer() const
{
    return u"%1:%2"_s.arg(m_target.host).arg(m_target.port);
}

bool HttpClientConnection::reusable()
{
    if (m_state != State::Idle)
        return false;
    if (std::chrono::milliseconds(m_idleSince.elapsed()) >= m_idleLimit) {
        // The server may be closing it at this moment: a request written now could be lost unread.
        qCInfo(lcRemoting).noquote() << "idle connection to" << peer() << "given up after" << m_idleLimit.count()
                                     << "ms";
        drop();
        return false;
    }
    if (m_socket.state() != QAbstractSocket::ConnectedState || m_socket.bytesAvailable() > 0
        || (m_tls && (m_tls->state() != TlsClientSession::State::Open || m_tls->hasUnreadInput()))
        || peerSentSomething(m_socket.socketDescriptor())) {
        qCInfo(lcRemoting).noquote() << "idle connection to" << peer() << "closed by the server";
        drop();
        return false;
    }
    return true;
}

void HttpClientConnection::start(Exchange exchange, Finished finished)
{
    Q_ASSERT(m_state == State::New || m_state == State::Idle);
    m_idle.stop();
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
    net::TrustStore& store = net::TrustStore::instance();
    if (store.isLoading()) {
        // preload() is still reading the system store: wait for it without holding up this thread.
        // Nothing moves on the network meanwhile, so the stall time-out waits too. (Without
        // preload() the store is read here, on this thread.)
        m_stall.stop();
        store.whenLoaded(this, [this] { startTls(); });
        return;
    }
    startTls();
}

void HttpClientConnection::startTls()
{
    if (m_state != State::Connecting)
        return;
    m_tls = std::make_unique<TlsClientSession>(net::TrustStore::instance().clientContext(), m_target.host);
    if (m_tls->state() == TlsClientSession::State::Failed) {
        fail(m_tls->fault() == TlsClientSession::Fault::Certificate ? Failure::Certificate : Failure::Connect,
            m_tls->error());
        return;
    }
    progressed(); // reading the system store, when nothing did yet, is no stall of the transfer
    m_socket.connectToHost(m_target.host, m_target.port);
}

void HttpClientConnection::handshake()
{
    while (m_socket.bytesAvailable() > 0)
        m_tls->receive(m_socket.read(kReadChunkBytes));
    switch (m_tls->handshake()) {
    case TlsClientSession::State::Handshaking:
        flushTls();
        return;
    case TlsClientSession::State::Open:
        progressed();
        writeRequest(); // sent with the handshake's last flight
        if (m_tls->hasUnreadInput())
            readReply();
        return;
    case TlsClientSession::State::Closed:
    case TlsClientSession::State::Failed:
        break;
    }
    flushTls(); // the alert that tells the server why
    if (m_tls->fault() == TlsClientSession::Fault::Certificate)
        fail(Failure::Certificate, m_tls->error());
    else
        fail(Failure::Connect, u"TLS handshake failed: %1"_s.arg(m_tls->error()));
}

void HttpClientConnection::flushTls()
{
    if (QByteArray out = m_tls->takeOutgoing(); !out.isEmpty())
        m_socket.write(out);
}

void HttpClientConnection::writeRequest()
{
    if (m_state == State::Connecting)
        m_state = State::Busy;
    if (m_state != State::Busy || m_written)
        return;
    // From here on the server may receive the request: it is never written again.
    m_written = true;
    const QByteArray request = std::exchange(m_exchange.request, {});
    if (!m_tls) {
        m_socket.write(request);
        return;
    }
    if (!m_tls->write(request)) {
        m_written = false; // none of it reached the socket
        fail(Failure::Connect, m_tls->error());
        return;
    }
    flushTls();
}

void HttpClientConnection::progressed()
{
    if (busy())
        m_stall.start(m_exchange.stallTimeout);
}

// The next plain bytes of the reply into m_plain, taking from the socket what the session needs;
// 0 when there are none for now.
qsizetype HttpClientConnection::readPlain()
{
    if (!m_tls) {
        m_plain = m_socket.read(kReadChunkBytes);
        return m_plain.size();
    }
    m_plain.resize(kPlainChunkBytes);
    for (;;) {
        const qsizetype n = m_tls->read(m_plain.data(), m_plain.size());
        // Reading may have answered the server (a key update, a renegotiation).
        flushTls();
        if (n > 0)
            return n;
        if (m_tls->state() != TlsClientSession::State::Open || m_socket.bytesAvailable() == 0)
            return 0;
        m_tls->receive(m_socket.read(kReadChunkBytes));
    }
}

void HttpClientConnection::readUnasked()
{
    // Bytes nobody asked for: the connection cannot be trusted with another request. Over TLS only
    // plain text or an end counts (a session ticket, say, is no reply).
    if (m_state != State::Idle && m_state != State::Answering)
        return;
    if (m_tls && readPlain() == 0 && m_tls->state() == TlsClientSession::State::Open)
        return;
    qCInfo(lcRemoting).noquote() << "idle connection to" << peer() << "dropped: the server sent bytes unasked";
    drop();
}

void HttpClientConnection::readReply()
{
    if (m_tls && m_tls->state() == TlsClientSession::State::Handshaking) {
        if (m_state == State::Connecting)
            handshake();
        return;
    }
    if (m_state != State::Busy) {
        readUnasked();
        return;
    }
    progressed();
    while (m_state == State::Busy) {
        const qsizetype n = readPlain();
        if (n == 0) {
            if (m_tls && m_tls->state() != TlsClientSession::State::Open)
                endOfStream(); // the server's close_notify, or a broken record
            return;
        }
        m_bytesRead += n;
        switch (m_reader->feed(QByteArrayView(m_plain.constData(), n))) {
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
    if (m_state == State::Closed) {
        retireIfDone(); // a close() that waited for its last bytes to go out
        return;
    }
    if (m_state == State::Idle || m_state == State::Answering) {
        qCInfo(lcRemoting).noquote() << "idle connection to" << peer() << "closed by the server";
        drop();
        return;
    }
    if (!busy())
        return;
    readReply(); // what arrived before the close
    endOfStream();
}

// The server ended its side: what was read is all there is.
void HttpClientConnection::endOfStream()
{
    if (!busy())
        return;
    if (m_tls && m_tls->state() == TlsClientSession::State::Failed && m_written) {
        fail(Failure::Lost, m_tls->error());
        return;
    }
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
    if (m_state == State::Idle || m_state == State::Answering) {
        qCInfo(lcRemoting).noquote() << "idle connection to" << peer() << "dropped:" << m_socket.errorString();
        drop();
        return;
    }
    if (!busy())
        return;
    fail(m_written ? Failure::Lost : Failure::Connect, m_socket.errorString());
}

void HttpClientConnection::complete()
{
    m_stall.stop();
    m_deadline.stop();
    Reply reply {m_reader->status(), m_reader->reason(), m_reader->takeBody()};
    m_idleLimit = idleLimitFor(m_exchange.idleLimit, m_reader->keepAliveTimeout());
    const bool reuse = m_reader->reusable() && m_idleLimit > 0ms && m_socket.bytesToWrite() == 0
        && m_socket.state() == QAbstractSocket::ConnectedState;
    m_reader.reset();
    if (reuse) {
        m_state = State::Answering;
        m_idleSince.start();
    } else {
        drop();
    }
    answer(std::move(reply));
}

void HttpClientConnection::answer(Outcome outcome)
{
    // From the event loop: the socket may be in the middle of a signal now, and the receiver may
    // destroy this connection or start the next exchange on it.
    QMetaObject::invokeMethod(
        this,
        [this, outcome = std::move(outcome)]() mutable {
            if (m_state == State::Answering) {
                m_state = State::Idle;
                m_idle.start(std::max(0ms, m_idleLimit - std::chrono::milliseconds(m_idleSince.elapsed())));
            }
            std::exchange(m_finished, {})(std::move(outcome));
        },
        Qt::QueuedConnection);
}

void HttpClientConnection::fail(Failure failure, QString detail)
{
    if (!busy())
        return;
    static constexpr const char* kNames[]
        = {"connect", "certificate", "lost", "stalled", "deadline passed", "too large", "malformed"};
    if (failure == Failure::Certificate)
        qCWarning(lcRemoting).noquote() << "TLS handshake with" << peer() << "refused:" << detail;
    else
        qCWarning(lcRemoting).noquote() << "connection to" << peer() << "dropped (" << kNames[int(failure)]
                                        << (m_written ? ", after the request was written" : "") << "):" << detail;
    m_stall.stop();
    m_deadline.stop();
    m_reader.reset();
    drop();
    answer(Error {failure, m_written, std::move(detail)});
}

void HttpClientConnection::close()
{
    if (m_state == State::Idle || m_state == State::New) {
        m_state = State::Closed;
        m_idle.stop();
        if (m_tls) {
            m_tls->close();
            flushTls();
        }
        m_socket.disconnectFromHost();
        retireIfDone();
    }
}

void HttpClientConnection::drop()
{
    // Closed first: the socket reports its end synchronously from abort().
    m_state = State::Closed;
    m_idle.stop();
    m_socket.abort();
    retireIfDone();
}

void HttpClientConnection::retireIfDone()
{
    // A failed exchange's answer is still on its way: it is let go once that is out.
    if (m_state == State::Closed && !m_finished && m_socket.state() == QAbstractSocket::UnconnectedState)
        emit retired();
}

} // namespace platform::remoting
