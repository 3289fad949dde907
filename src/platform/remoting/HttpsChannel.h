#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QUrl>

#include "platform/net/NetworkBackend.h"
#include "platform/remoting/AmfPacket.h"
#include "platform/remoting/Channel.h"
#include "platform/remoting/DecodeLimits.h"

namespace platform::remoting {

// The channel over HTTPS (or HTTP, for the built-in default endpoint): each call is one POST of an
// AMF packet (application/x-amf) to the endpoint, never blocking. Before its first call the channel
// pings the gateway once to learn the client id it then sends in the DSId header of every message
// (a later channel to the same endpoint pings with the id this process was given).
// The bytes travel through the network module (platform::net::NetworkModule), which the channel
// waits for, without blocking, when a call comes before it is loaded; without it every call is a
// fault. Certificates are always verified, against the process's trust store (the system's CAs plus
// the installation's), and redirects are not followed. A transfer that stalls
// longer than the time-out, a call not answered in full by its deadline, a refused or failed
// connection, a refused certificate, an HTTP status other than 200, a reply over the size limit (cut
// off as soon as it passes it), an error message and a reply that cannot be decoded all end as a
// fault of the call.
// Connections are kept open and reused, one call at a time on each, for a few seconds at most (see
// setIdleLimit), never long enough for the server to close one under a call. A call is posted at
// most once: when a connection fails after the request went out, the fault says that the gateway
// may have received it, and only the user can call again.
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

    void setTransferTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    [[nodiscard]] std::chrono::milliseconds transferTimeout() const { return m_timeout; }
    // The longest a call may take from its sending to the last byte of its reply.
    void setCallDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }
    [[nodiscard]] std::chrono::milliseconds callDeadline() const { return m_deadline; }
    // How long a connection may wait idle for the next call (4 s unless set); a server that announces
    // a shorter keep-alive time-out shortens it.
    void setIdleLimit(std::chrono::milliseconds limit) { m_idleLimit = limit; }
    [[nodiscard]] std::chrono::milliseconds idleLimit() const { return m_idleLimit; }
    // The reply size limit is the decoder's packet limit.
    void setDecodeLimits(const DecodeLimits& limits) { m_limits = limits; }

    // Closes the connections kept open between calls; the next call opens a new one.
    void closeIdleConnections();
    // Bytes read from the gateway by the calls answered so far.
    [[nodiscard]] qint64 bytesRead() const { return m_bytesRead; }

    // The channel of this process to an endpoint, made on first use with the process-wide settings
    // below and shared by every client that names that endpoint (one ping, connections reused).
    // It lives until the application object goes.
    static std::shared_ptr<HttpsChannel> shared(const QUrl& endpoint);

    // Process-wide configuration, set by the app at start and by tests: the transfer time-out of
    // every channel made afterwards (60 s unless set) and their call deadline (120 s unless set).
    static void setDefaultTransferTimeout(std::chrono::milliseconds timeout);
    [[nodiscard]] static std::chrono::milliseconds defaultTransferTimeout();
    static void setDefaultCallDeadline(std::chrono::milliseconds deadline);
    [[nodiscard]] static std::chrono::milliseconds defaultCallDeadline();

private:
    struct Queued
    {
        RemotingMessage message;
        Done done;
    };
    using ReplyHandler = std::function<void(Channel::Outcome)>;
    struct Post
    {
        QByteArray body;
        QString responseUri;
        ReplyHandler handler;
        bool ping = false;
    };

    void startPing();
    void pingAnswered(Channel::Outcome outcome);
    void send(RemotingMessage message, Done done);
    // Posts one message and hands its acknowledgement or fault to the handler.
    void post(const model::Value& message, ReplyHandler handler, bool ping = false);
    // Hands the waiting posts to the network module's poster, once there is one.
    void dispatch();
    void moduleReady(net::NetworkBackend* backend);
    void posted(const Post& post, net::TransportOutcome outcome, qint64 bytesRead);
    [[nodiscard]] Channel::Outcome outcomeOf(const Post& post, net::TransportOutcome outcome) const;
    [[nodiscard]] Channel::Outcome readReply(const QByteArray& body, const QString& responseUri) const;
    void answerLater(Done done, Channel::Outcome outcome);

    QUrl m_endpoint;
    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_deadline;
    std::chrono::milliseconds m_idleLimit {4000};
    DecodeLimits m_limits;
    std::optional<QString> m_dsId;
    bool m_pinged = false;
    bool m_pinging = false;
    std::deque<Queued> m_waitingForPing;
    int m_nextResponse = 1;
    std::deque<Post> m_posts; // waiting for the network module
    bool m_waitingForModule = false;
    std::unique_ptr<net::HttpPoster> m_poster;
    qint64 m_bytesRead = 0;
};

} // namespace platform::remoting
