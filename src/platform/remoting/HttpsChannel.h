#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include "platform/remoting/AmfPacket.h"
#include "platform/remoting/Channel.h"
#include "platform/remoting/DecodeLimits.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace platform::remoting {

// The channel over HTTPS (or HTTP, for the built-in default endpoint): each call is one POST of an
// AMF packet (application/x-amf) to the endpoint, never blocking. Before its first call the channel
// pings the gateway once to learn the client id it then sends in the DSId header of every message
// (a later channel to the same endpoint pings with the id this process was given).
// Certificates are always verified, against the system's CAs plus the extra ones configured.
// A transfer that stalls longer than the time-out, a refused or failed connection, a refused
// certificate, an HTTP status other than 200, an error message and a reply that cannot be decoded
// all end as a fault of the call. Connections are reused: channels with the same trusted CAs post
// through one network access manager, owned by the application object.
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
    void setDecodeLimits(const DecodeLimits& limits) { m_limits = limits; }

    // Process-wide configuration, set by the app at start and by tests: CA certificates trusted by
    // every channel made afterwards, and their transfer time-out (60 s unless set).
    static void addDefaultCaCertificates(const QList<QSslCertificate>& certificates);
    // Reads PEM certificates from a file; answers an error text when none can be read.
    [[nodiscard]] static std::optional<QString> addDefaultCaCertificatesFromFile(const QString& path);
    static void clearDefaultCaCertificates();
    // The extra CA certificates configured so far (other TLS clients of the app trust the same).
    [[nodiscard]] static QList<QSslCertificate> defaultCaCertificates();
    static void setDefaultTransferTimeout(std::chrono::milliseconds timeout);
    [[nodiscard]] static std::chrono::milliseconds defaultTransferTimeout();

private:
    struct Queued
    {
        RemotingMessage message;
        Done done;
    };
    using ReplyHandler = std::function<void(Channel::Outcome)>;

    void startPing();
    void pingAnswered(Channel::Outcome outcome);
    void send(RemotingMessage message, Done done);
    // Posts one message and hands its acknowledgement or fault to the handler.
    void post(const model::Value& message, ReplyHandler handler);
    void finished(QNetworkReply* reply, const QString& responseUri, bool tooLarge, const ReplyHandler& handler);
    [[nodiscard]] Channel::Outcome readReply(const QByteArray& body, const QString& responseUri) const;
    void answerLater(Done done, Channel::Outcome outcome);
    QNetworkAccessManager& manager();

    QUrl m_endpoint;
    QList<QSslCertificate> m_extraCas;
    std::chrono::milliseconds m_timeout;
    DecodeLimits m_limits;
    std::optional<QString> m_dsId;
    bool m_pinged = false;
    bool m_pinging = false;
    std::deque<Queued> m_waitingForPing;
    int m_nextResponse = 1;
    QList<QNetworkReply*> m_replies; // in flight; owned by the manager
};

} // namespace platform::remoting
