#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QUrl>

class QSslSocket;

// A loopback HTTPS server for tests: it listens on 127.0.0.1 on an ephemeral port with a
// certificate for 127.0.0.1 and localhost issued by the test CA (caCertificates()), reads HTTP/1.1
// requests with a body, keeps connections alive, and answers each request through the handler.
// It runs on the test's own event loop.
class TestHttpsServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TestHttpsServer)

public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/x-amf";
        bool hang = false; // never answer
        bool close = false; // close the connection without answering
        bool closeAfter = false; // answer, then close the connection as an expired keep-alive does
        // Writes the answer itself instead (a reply that trickles, never ends, or is framed by hand).
        std::function<void(QSslSocket&)> send {};
    };
    using Handler = std::function<Response(const Request&)>;

    explicit TestHttpsServer(QObject* parent = nullptr);
    ~TestHttpsServer() override;

    // Serves this certificate and key instead of the test CA's for 127.0.0.1 and localhost.
    void setIdentity(const QSslCertificate& certificate, const QSslKey& key);
    // Starts listening; false when no port could be had.
    bool listen();
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QUrl url(const QString& path = QStringLiteral("/Kestra/gateway.php")) const;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // A keep-alive time-out: closes a connection that has waited `closeAfterMs` for its next request
    // since its last answer, and says `announcedSeconds` in every answer (Keep-Alive: timeout=N).
    // Zero for none of either, as at start.
    void setKeepAlive(int closeAfterMs, int announcedSeconds)
    {
        m_keepAliveMs = closeAfterMs;
        m_announcedKeepAlive = announcedSeconds;
    }

    [[nodiscard]] const std::vector<Request>& requests() const { return m_requests; }
    // Connections that completed the TLS handshake.
    [[nodiscard]] int connectionCount() const { return m_connections; }
    // Connections that the peer has not closed yet.
    [[nodiscard]] int openConnections() const { return m_open; }

    // The test CA that issued the server's certificate.
    static QList<QSslCertificate> caCertificates();
    static QString caFile();
    // Where the certificate and key files of the test CA's server live.
    static QString certificateFile();
    static QString keyFile();

private:
    void accept();
    void readFrom(QSslSocket* socket);

    QSslServer m_server;
    Handler m_handler;
    std::vector<Request> m_requests;
    QHash<QSslSocket*, QByteArray> m_buffers;
    int m_keepAliveMs = 0;
    int m_announcedKeepAlive = 0;
    int m_connections = 0;
    int m_open = 0;
};
