#include "HttpConnection.h"

#include <utility>

#include <QSslSocket>

#include "Logging.h"

using namespace Qt::StringLiterals;

namespace gateway {

HttpConnection::HttpConnection(QSslSocket* socket, HttpRequestReader::Limits limits, Dispatch dispatch,
    Timeouts timeouts, std::shared_ptr<BodyBudget> budget, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_reader(limits)
    , m_dispatch(std::move(dispatch))
    , m_budget(std::move(budget))
    , m_idleSeconds(timeouts.idleMs / 1000)
{
    m_socket->setParent(this);
    // While a reply is pending nothing more is read, so a client that keeps sending meets TCP's
    // back-pressure instead of a growing buffer here.
    m_socket->setReadBufferSize(kReadBufferBytes);
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(timeouts.idleMs);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        qCInfo(lcGateway).noquote() << "idle connection of" << peer() << "closed";
        close();
    });
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(timeouts.requestMs);
    connect(&m_requestTimer, &QTimer::timeout, this, &HttpConnection::requestTimedOut);
    connect(m_socket, &QSslSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QSslSocket::disconnected, this, &HttpConnection::finish);
    const auto written = [this] {
        if (m_writeBlocked && unsentBytes() <= kWriteBacklogBytes) {
            m_writeBlocked = false;
            processBuffered();
        }
    };
    connect(m_socket, &QSslSocket::bytesWritten, this, written);
    connect(m_socket, &QSslSocket::encryptedBytesWritten, this, written);
    connect(m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError) {
            // The client's TLS close (or the end of its stream): nothing more can come, and a
            // client that waits for our close_notify in turn would hold its slot until a time-out.
            qCInfo(lcGateway).noquote() << "client" << peer() << "closed the connection";
            m_socket->abort();
            finish();
            return;
        }
        qCInfo(lcGateway).noquote() << "connection of" << peer() << "dropped:" << m_socket->errorString();
        close();
    });
    m_idleTimer.start();
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::onReadyRead, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection()
{
    releaseBody();
}

QString HttpConnection::peer() const
{
    return u"%1:%2"_s.arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort());
}

// Runs after each incomplete read, so a body already reserved is not counted again. With a limit
// of 100 and 80 held, a body of 20 is accepted and one of 30 refused.
bool HttpConnection::reserveBody()
{
    const qsizetype wanted = m_reader.expectedBodyBytes();
    if (!m_budget || m_reservedBodyBytes > 0 || wanted == 0)
        return true;
    if (m_budget->limit > 0 && m_budget->held + wanted > m_budget->limit)
        return false;
    m_budget->held += wanted;
    m_reservedBodyBytes = wanted;
    return true;
}

// Zeroing the count makes repeated calls harmless; the loop, finish and the destructor all come
// here.
void HttpConnection::releaseBody()
{
    if (m_budget)
        m_budget->held -= m_reservedBodyBytes;
    m_reservedBodyBytes = 0;
}

void HttpConnection::onReadyRead()
{
    if (m_closing || m_awaitingReply || m_writeBlocked)
        return;
    processBuffered();
}

void HttpConnection::processBuffered()
{
    while (!m_closing && !m_awaitingReply && !m_writeBlocked) {
        if (m_socket->bytesAvailable() > 0)
            m_reader.feed(m_socket->readAll());
        const HttpRequestReader::State state = m_reader.resume();
        if (state == HttpRequestReader::State::NeedMore) {
            // The deadline runs from a request's first byte; later bytes do not move it.
            if (m_reader.inRequest() && !m_requestTimer.isActive()) {
                m_idleTimer.stop();
                m_requestTimer.start();
            }
            if (!reserveBody()) {
                qCInfo(lcGateway).noquote() << "request of" << peer() << "refused: too many bodies arriving at once";
                answer(HttpReply::plain(503, "Service Unavailable: too many requests in progress\n"), false);
            }
            return;
        }
        releaseBody();
        m_requestTimer.stop();
        m_idleTimer.stop();
        if (state == HttpRequestReader::State::Failed) {
            const auto& failure = m_reader.failure();
            qCInfo(lcGateway).noquote() << "request of" << peer() << "refused:" << failure.status << failure.reason;
            answer(HttpReply::plain(failure.status, failure.reason + '\n'), false);
            return;
        }
        const HttpRequest request = m_reader.takeRequest();
        const bool keepAlive = request.keepAlive;
        m_awaitingReply = true;
        const quint64 serial = ++m_requestSerial;
        QPointer<HttpConnection> self(this);
        m_dispatch(request, [self, serial, keepAlive](HttpReply reply) {
            if (!self || self->m_requestSerial != serial || !self->m_awaitingReply)
                return; // the connection went away, or this request was already answered
            self->m_awaitingReply = false;
            self->answer(reply, keepAlive);
            if (!self->m_closing)
                self->readOnWhenWritten();
        });
    }
}

void HttpConnection::answer(const HttpReply& reply, bool keepAlive)
{
    if (m_closing)
        return;
    m_socket->write(reply.serialize(keepAlive, m_idleSeconds));
    if (!keepAlive)
        close();
    else
        waitForNextRequest();
}

void HttpConnection::waitForNextRequest()
{
    m_requestTimer.stop();
    m_idleTimer.start();
}

qint64 HttpConnection::unsentBytes() const
{
    // Replies wait both before and after encryption.
    return m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite();
}

void HttpConnection::readOnWhenWritten()
{
    // A client that sends requests without reading the replies meets back-pressure, not a growing
    // buffer here; if it stops reading altogether the idle time cuts it.
    if (unsentBytes() > kWriteBacklogBytes) {
        m_writeBlocked = true;
        return;
    }
    // Requests already buffered may raise no further readyRead, so the loop is started here.
    // Queuing it keeps replies given inside dispatch from nesting one loop in another.
    QMetaObject::invokeMethod(this, &HttpConnection::processBuffered, Qt::QueuedConnection);
}

void HttpConnection::requestTimedOut()
{
    if (m_closing || m_awaitingReply)
        return;
    qCInfo(lcGateway).noquote() << "request of" << peer() << "not read whole in time: 408";
    answer(HttpReply::plain(408, "Request Timeout\n"), false);
}

void HttpConnection::close()
{
    if (m_closing)
        return;
    // Set before disconnecting, so that signals raised meanwhile start no further read or reply.
    m_closing = true;
    m_idleTimer.stop();
    m_requestTimer.stop();
    // Written bytes are flushed before the TLS connection goes down, unless the client never reads them.
    QTimer::singleShot(kCloseGraceMs, this, [this] {
        if (!m_finished)
            m_socket->abort();
        finish();
    });
    m_socket->disconnectFromHost();
    // With nothing left to flush the socket may already be down; otherwise the disconnected signal
    // or the grace timer finishes the job.
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        finish();
}

void HttpConnection::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // A disconnect by the peer arrives here without passing through close, so the loop has to be
    // stopped here too.
    m_closing = true;
    releaseBody();
    m_idleTimer.stop();
    m_requestTimer.stop();
    emit finished();
}

} // namespace gateway
