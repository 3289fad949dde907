#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include "platform/remoting/Channel.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace platform::remoting {

// The channel over HTTPS (or HTTP, for the built-in default endpoint): each call is one POST of an
// AMF packet (application/x-amf) to the endpoint, never blocking. Before its first call the channel
// pings the gateway once to learn the client id it then sends in the DSId header of every message.
// Certificates are always verified, against the system's CAs plus the extra ones configured.
// A transfer that stalls longer than the time-out, a refused or failed connection, a refused
// certificate, an HTTP status other than 200, an error message and a reply that cannot be decoded
// all end as a fault of the call. Connections are reused: every channel on the UI thread posts
// through one network access manager.
class HttpsChannel final : public QObject, public Channel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpsChannel)

public:
    explicit HttpsChannel(QUrl endpoint, QObject* parent = nullptr);
    ~HttpsChannel() override;

    void call(RemotingMessage message, Done done) override;

    [[nodiscard]] const QUrl& endpoint() const { return m_endpoint; }
    // The id the gateway gave this channel's client, once the ping has been answered.
    [[nodiscard]] const std::optional<QString>& dsId() const { return m_dsId; }

    // Extra trusted CA certificates for this channel, on top of the defaults.
    void addCaCertificates(const QList<QSslCertificate>& certificates);
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    [[nodiscard]] std::chrono::milliseconds transferTimeout() const { return m_timeout; }

    // Process-wide configuration, set by the app at start and by tests: CA certificates trusted by
    // every channel made afterwards, and their transfer time-out (60 s unless set).
    static void addDefaultCaCertificates(const QList<QSslCertificate>& certificates);
    // Reads PEM certificates from a file; answers an error text when none can be read.
    [[nodiscard]] static std::optional<QString> addDefaultCaCertificatesFromFile(const QString& path);
    static void clearDefaultCaCertificates();
    static void setDefaultTransferTimeout(std::chrono::milliseconds timeout);
    [[nodiscard]] static std::chrono::milliseconds defaultTransferTimeout();

private:
    struct Pending;

    void startPing();
    void post(const QByteArray& packet, std::function<void(Result<QByteArray>, Fault)> onReply);
    void sendCall(std::shared_ptr<Pending> pending);
    void failQueued(const Fault& fault);
    [[nodiscard]] QString nextResponseUri();

    QUrl m_endpoint;
    QList<QSslCertificate> m_extraCas;
    std::chrono::milliseconds m_timeout;
    std::optional<QString> m_dsId;
    bool m_pinging = false;
    std::deque<std::shared_ptr<Pending>> m_waitingForPing;
    int m_nextResponse = 1;
    QList<QPointer<QNetworkReply>> m_replies;
};

} // namespace platform::remoting
