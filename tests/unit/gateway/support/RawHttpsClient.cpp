/*
 * Speaks HTTP over a raw TLS socket, leaving the request bytes wholly to the caller. Received
 * bytes gather in m_buffer, and read() runs the event loop until responseLength finds a complete
 * response at its start. Bytes after that response stay buffered for the next read(), so several
 * responses on one connection are taken in order.
 */
#include "RawHttpsClient.h"

#include <optional>

#include <QHostAddress>
#include <QTest>

#include "TestCertificates.h"

namespace gateway::testing {

namespace {

// A whole response at the start of the buffer: its length, or none while incomplete.
std::optional<qsizetype> responseLength(const QByteArray& buffer, RawHttpsClient::Response& out)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    out.head = buffer.left(headEnd);
    // In "HTTP/1.1 200 OK" the status code is the three characters from offset 9.
    out.status = out.head.mid(9, 3).toInt();
    // A head without a Content-Length line counts as having an empty body.
    qsizetype length = 0;
    // Splitting at the newline leaves a carriage return on the line, which trimmed() removes
    // before the number is parsed.
    for (const QByteArray& line : out.head.split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    // The 4 is the blank line's CR LF CR LF: a head of 100 bytes with a 20-byte body needs 124
    // bytes in the buffer.
    if (buffer.size() < headEnd + 4 + length)
        return std::nullopt;
    out.body = buffer.mid(headEnd + 4, length);
    return headEnd + 4 + length;
}

} // namespace

RawHttpsClient::RawHttpsClient()
    : m_socket(std::make_unique<QSslSocket>())
{
    QSslConfiguration config = m_socket->sslConfiguration();
    config.setCaCertificates(TestCertificates::ca());
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_socket->setSslConfiguration(config);
}

RawHttpsClient::~RawHttpsClient() = default;

bool RawHttpsClient::connectTo(quint16 port)
{
    m_socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    return QTest::qWaitFor([this] { return m_socket->isEncrypted(); }, 10'000);
}

void RawHttpsClient::send(const QByteArray& bytes)
{
    m_socket->write(bytes);
}

bool RawHttpsClient::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

RawHttpsClient::Response RawHttpsClient::read(int timeoutMs)
{
    Response response;
    std::optional<qsizetype> length;
    (void)QTest::qWaitFor(
        [&] {
            m_buffer += m_socket->readAll();
            length = responseLength(m_buffer, response);
            return length.has_value() || m_socket->state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
    if (length) {
        m_buffer.remove(0, *length);
        // A server that closes after this response has said so in its head.
        response.closed = response.head.toLower().contains("connection: close");
    } else {
        response.closed = true;
    }
    return response;
}

} // namespace gateway::testing
