#pragma once

#include <memory>

#include <QByteArray>
#include <QSslSocket>

namespace gateway::testing {

// A bare TLS client that writes exactly the bytes a test gives, for requests that no HTTP library
// would send. It verifies the server against the test CA.
class RawHttpsClient final
{
public:
    struct Response
    {
        int status = 0;
        QByteArray head;
        QByteArray body;
        bool closed = false; // the server closed the connection after it
    };

    RawHttpsClient();
    ~RawHttpsClient();

    bool connectTo(quint16 port);
    void send(const QByteArray& bytes);
    // Waits (running the event loop) for one whole response, or for the connection to close.
    Response read(int timeoutMs = 10'000);
    [[nodiscard]] bool isConnected() const;
    // Whether some of a response has arrived that read() has not returned yet.
    [[nodiscard]] bool hasUnreadBytes() const { return !m_buffer.isEmpty() || m_socket->bytesAvailable() > 0; }

private:
    std::unique_ptr<QSslSocket> m_socket;
    QByteArray m_buffer;
};

} // namespace gateway::testing
