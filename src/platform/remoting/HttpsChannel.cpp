/*
 * Sends remoting messages to one gateway as AMF packets over HTTP and turns what comes back into
 * an acknowledgement or a Fault. A call first waits for a ping to succeed; then send() adds the
 * headers, post() encodes, and dispatch() hands the packet to the poster, once the network module
 * has supplied one. Answers return through posted(), where outcomeOf() judges transport, HTTP
 * status and packet in that order. The default settings, the gateway ids and the shared channels
 * belong to the whole process and have no lock, so they must be used from one thread.
 */
#include "platform/remoting/HttpsChannel.h"

#include <algorithm>
#include <limits>
#include <map>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QUuid>

#include "platform/net/NetworkModule.h"
#include "platform/remoting/AmfPacketCodec.h"
#include "platform/remoting/CommandMessage.h"
#include "platform/remoting/ErrorMessage.h"
#include "platform/remoting/MessageFields.h"

using namespace Qt::StringLiterals;

namespace platform::remoting {

namespace {

struct Defaults
{
    std::chrono::milliseconds timeout {60000};
    std::chrono::milliseconds deadline {120000};
};

// A channel copies these when it is constructed, so a later change reaches only channels made
// afterwards.
Defaults& defaults()
{
    static Defaults d;
    return d;
}

Fault fault(const char16_t* code, QString text, QString detail = {})
{
    return Fault {QString::fromUtf16(code), std::move(text), std::move(detail), {}};
}

// The id each gateway gave this process, by endpoint: a later channel to the same gateway
// introduces itself with it instead of asking for a new one.
std::map<QString, QString>& knownIds()
{
    static std::map<QString, QString> ids;
    return ids;
}

QString newMessageId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

HttpsChannel::HttpsChannel(QUrl endpoint, QObject* parent)
    : QObject(parent)
    , m_endpoint(std::move(endpoint))
    , m_timeout(defaults().timeout)
    , m_deadline(defaults().deadline)
{ }

// The poster's connections go with it, and the answers still due with them.
HttpsChannel::~HttpsChannel() = default;

// The map holds a reference of its own, so a channel outlives its callers and keeps its ping and
// connections for the next one. A caller that still holds the pointer when the map is cleared
// keeps the channel alive beyond that.
std::shared_ptr<HttpsChannel> HttpsChannel::shared(const QUrl& endpoint)
{
    static std::map<QString, std::shared_ptr<HttpsChannel>> channels;
    static bool cleanUpAdded = false;
    // Registers the clean-up once per application object. The routine resets the flag, so that a
    // later application object in the same process registers it again.
    if (!std::exchange(cleanUpAdded, true)) {
        // Closed with the application object, while its event loop still exists.
        qAddPostRoutine([] {
            channels.clear();
            cleanUpAdded = false;
        });
    }
    // Channels made with other settings are not shared with this one.
    const QString key
        = u"%1 %2 %3"_s.arg(endpoint.toString()).arg(defaults().timeout.count()).arg(defaults().deadline.count());
    // Creates an empty entry for a new key, filled just below. Changing the default timeout from
    // 60000 to 30000 ms changes the key, so the next caller gets a new channel while the old one
    // stays in the map.
    std::shared_ptr<HttpsChannel>& channel = channels[key];
    if (!channel)
        channel = std::make_shared<HttpsChannel>(endpoint);
    return channel;
}

void HttpsChannel::closeIdleConnections()
{
    // Without a poster no connection has been opened yet.
    if (m_poster)
        m_poster->closeIdleConnections();
}

void HttpsChannel::setDefaultTransferTimeout(std::chrono::milliseconds timeout)
{
    defaults().timeout = timeout;
}

std::chrono::milliseconds HttpsChannel::defaultTransferTimeout()
{
    return defaults().timeout;
}

void HttpsChannel::setDefaultCallDeadline(std::chrono::milliseconds deadline)
{
    defaults().deadline = deadline;
}

std::chrono::milliseconds HttpsChannel::defaultCallDeadline()
{
    return defaults().deadline;
}

// Goes through the event loop, so `done` never runs inside call(). If the channel is destroyed
// first, Qt discards the queued answer.
void HttpsChannel::answerLater(Done done, Channel::Outcome outcome)
{
    QMetaObject::invokeMethod(
        this, [done = std::move(done), outcome = std::move(outcome)]() mutable { done(std::move(outcome)); },
        Qt::QueuedConnection);
}

void HttpsChannel::call(RemotingMessage message, Done done)
{
    if (!m_endpoint.isValid() || (m_endpoint.scheme() != u"https"_s && m_endpoint.scheme() != u"http"_s)) {
        answerLater(
            std::move(done), fault(faultcodes::InvokeFailed, u"Invalid endpoint: %1"_s.arg(m_endpoint.toString())));
        return;
    }
    if (m_pinged) {
        send(std::move(message), std::move(done));
        return;
    }
    // Queued before the ping starts, so that its answer finds this call. Calls made during a
    // running ping join the same list, and only one ping is out at a time.
    m_waitingForPing.push_back({std::move(message), std::move(done)});
    if (!m_pinging)
        startPing();
}

// Uses post() directly, since call() would put the ping in the queue that waits for it. The id
// known for this endpoint is offered if there is one.
void HttpsChannel::startPing()
{
    m_pinging = true;
    CommandMessage ping = CommandMessage::clientPing(newMessageId());
    ping.headers.insert(QString::fromUtf16(messagefields::DSEndpoint), model::Value::null());
    const auto known = knownIds().find(m_endpoint.toString());
    if (known != knownIds().end())
        ping.headers.insert(QString::fromUtf16(messagefields::DSId), known->second);
    post(
        ping.toValue(), [this](Channel::Outcome outcome) { pingAnswered(std::move(outcome)); }, true);
}

void HttpsChannel::pingAnswered(Channel::Outcome outcome)
{
    m_pinging = false;
    // The list is taken out, and m_pinging cleared, before any receiver runs: one that calls again
    // from its answer starts a new ping with a fresh list and does not alter the list being
    // walked.
    auto queued = std::exchange(m_waitingForPing, {});
    if (auto* failed = std::get_if<Fault>(&outcome)) {
        // The calls waiting for the ping share its fault; the next call pings again.
        for (Queued& call : queued)
            call.done(*failed);
        return;
    }
    m_pinged = true;
    const auto& ack = std::get<AcknowledgeMessage>(outcome);
    // An acknowledgement without a usable id still counts as a successful ping; send() then leaves
    // the id header out.
    const model::Value id = ack.headers.value(messagefields::DSId);
    if (id.isText() && !id.toText().isEmpty()) {
        m_dsId = id.toText();
        knownIds()[m_endpoint.toString()] = *m_dsId;
    }
    // In the order the calls were made.
    for (Queued& call : queued)
        send(std::move(call.message), std::move(call.done));
}

void HttpsChannel::send(RemotingMessage message, Done done)
{
    // No configured channel id: the endpoint is named by its address alone.
    message.headers.insert(QString::fromUtf16(messagefields::DSEndpoint), model::Value::null());
    if (m_dsId)
        message.headers.insert(QString::fromUtf16(messagefields::DSId), *m_dsId);
    post(message.toValue(), std::move(done));
}

// The response URI ties an answer to its request: number 7 gives "/7", and the gateway answers to
// "/7/onResult" or "/7/onStatus". `ping` marks a post whose failure leaves no doubt about a user's
// call.
void HttpsChannel::post(const model::Value& message, ReplyHandler handler, bool ping)
{
    const QString responseUri = u"/%1"_s.arg(m_nextResponse++);
    AmfPacket packet;
    packet.messages.push_back({u"null"_s, responseUri, model::Value::list({message})});
    auto bytes = AmfPacketCodec::encode(packet);
    if (!bytes) {
        // Queued like answerLater(), so the handler does not run before post() has returned.
        QMetaObject::invokeMethod(
            this,
            [handler = std::move(handler), error = bytes.error()] {
                handler(fault(faultcodes::InvokeFailed, u"The call could not be encoded"_s, error));
            },
            Qt::QueuedConnection);
        return;
    }

    m_posts.push_back({std::move(bytes).value(), responseUri, std::move(handler), ping});
    dispatch();
}

void HttpsChannel::dispatch()
{
    if (!m_poster) {
        // Asks for the module once, however many posts gather meanwhile; moduleReady() comes back
        // here to send them.
        if (!std::exchange(m_waitingForModule, true))
            net::NetworkModule::whenReady(this, [this](net::NetworkBackend* backend) { moduleReady(backend); });
        return;
    }
    while (!m_posts.empty()) {
        // Taken off the queue before it is handed over, so no nested dispatch() can send it twice.
        Post post = std::move(m_posts.front());
        m_posts.pop_front();
        net::PostRequest request;
        // Moves the body into the request. The post kept for the answer needs only its URI,
        // handler and ping mark.
        request.body = std::exchange(post.body, {});
        request.stallTimeout = m_timeout;
        request.deadline = m_deadline;
        request.idleLimit = m_idleLimit;
        // The limit is unsigned and may exceed what qsizetype holds; converted without the clamp,
        // such a value would turn negative.
        request.maxBodyBytes = static_cast<qsizetype>(
            std::min<std::size_t>(m_limits.maxPacketBytes, std::numeric_limits<qsizetype>::max()));
        m_poster->post(std::move(request), [this, post = std::move(post)](auto outcome, qint64 bytesRead) {
            posted(post, std::move(outcome), bytesRead);
        });
    }
}

void HttpsChannel::moduleReady(net::NetworkBackend* backend)
{
    // Cleared first, so that a receiver calling again from its fault can register a new wait.
    m_waitingForModule = false;
    if (backend) {
        m_poster = backend->newPoster(m_endpoint, QByteArrayLiteral("application/x-amf"));
        dispatch();
        return;
    }
    // Nothing went out: every waiting call fails alike, and a later call asks again.
    const Fault unavailable = fault(
        faultcodes::NetworkUnavailable, u"The network module could not be loaded"_s, net::NetworkModule::loadError());
    // Posts added by a receiver during the loop go to the emptied queue and do not share this
    // fault.
    auto waiting = std::exchange(m_posts, {});
    // The list is local and survives the channel, but its handlers may not: the one from
    // startPing() uses `this`.
    QPointer<HttpsChannel> alive(this);
    for (Post& post : waiting) {
        if (!alive)
            return; // a receiver destroyed the channel
        post.handler(unavailable);
    }
}

void HttpsChannel::posted(const Post& post, net::TransportOutcome outcome, qint64 bytesRead)
{
    m_bytesRead += bytesRead;
    Channel::Outcome answer = outcomeOf(post, std::move(outcome));
    // A copy, because `post` lives in the poster's callback, which may be destroyed with the
    // channel while the handler is still running.
    const ReplyHandler handler = post.handler;
    // Last: the receiver may destroy the channel.
    handler(std::move(answer));
}

Channel::Outcome HttpsChannel::outcomeOf(const Post& post, net::TransportOutcome outcome) const
{
    using Failure = net::TransportFailure;
    // User name and password in the endpoint must not show up in fault texts.
    const QString where = m_endpoint.toString(QUrl::RemoveUserInfo);
    if (auto* error = std::get_if<net::TransportError>(&outcome)) {
        // Once the request went out, only the user may call again: the gateway may have done the work.
        // (The calls waiting for a ping were not sent.)
        const bool unclear = error->requestWritten && !post.ping;
        const QString mayHaveReceived = unclear ? u"; the server may have received the call"_s : QString();
        // Sets the mark to match `unclear`. A call lost after it was written gets the mark and the
        // added text; a ping lost the same way gets neither.
        const auto afterWrite = [unclear](Fault f) {
            f.mayHaveArrived = unclear;
            return f;
        };
        switch (error->failure) {
        // Connect and Certificate faults bypass afterWrite(), so their text never says that the
        // server may have received the call.
        case Failure::Connect:
            return fault(
                faultcodes::ConnectFailed, u"Could not connect to the server"_s, u"%1: %2"_s.arg(where, error->detail));
        case Failure::Certificate:
            return fault(faultcodes::SecurityError, u"The server's certificate was refused"_s,
                u"%1: %2"_s.arg(where, error->detail));
        case Failure::Lost:
            return afterWrite(fault(faultcodes::ConnectFailed,
                u"The connection to the server was lost"_s + mayHaveReceived, u"%1: %2"_s.arg(where, error->detail)));
        case Failure::Stalled:
        case Failure::DeadlinePassed:
            return afterWrite(fault(faultcodes::RequestTimeout, u"The request timed out"_s + mayHaveReceived,
                u"%1 from %2"_s.arg(error->detail, where)));
        // TooLarge and Malformed carry the doubt in the mark alone; their text stays the same.
        case Failure::TooLarge:
            return afterWrite(
                fault(faultcodes::MalformedReply, u"The reply is too large"_s, u"%1: %2"_s.arg(where, error->detail)));
        case Failure::Malformed:
            return afterWrite(fault(
                faultcodes::MalformedReply, u"The reply could not be read"_s, u"%1: %2"_s.arg(where, error->detail)));
        }
    }
    auto& reply = std::get<net::HttpReply>(outcome);
    // Only 200 can carry a packet, so other success codes are faults too.
    if (reply.status != 200) {
        Fault f = fault(faultcodes::CallFailed, u"HTTP status %1"_s.arg(reply.status),
            u"%1 answered %2 %3"_s.arg(where).arg(reply.status).arg(QString::fromLatin1(reply.reason)));
        // For a call, 503 sets the mark and 404 does not.
        f.mayHaveArrived = reply.status >= 500 && !post.ping; // a server error may come after the work was done
        return f;
    }
    // A fault the gateway itself reported passes through unchanged, unless its code is that of an
    // unreadable reply.
    Channel::Outcome read = readReply(reply.body, post.responseUri);
    if (auto* f = std::get_if<Fault>(&read); f && f->faultCode == QString::fromUtf16(faultcodes::MalformedReply))
        f->mayHaveArrived = !post.ping; // an answer nobody can read says nothing of what was done
    return read;
}

// Looks for the first message addressed to this request and decides on that one alone; messages
// for other targets are skipped.
Channel::Outcome HttpsChannel::readReply(const QByteArray& body, const QString& responseUri) const
{
    auto packet = AmfPacketCodec::decode(body, m_limits);
    if (!packet)
        return fault(faultcodes::MalformedReply, u"The reply could not be read"_s, packet.error());
    for (const AmfMessage& message : packet->messages) {
        // The slash matters: without it "/1" would also match "/12/onResult".
        if (!message.targetUri.startsWith(responseUri + u'/'))
            continue;
        const QStringView kind = QStringView(message.targetUri).mid(responseUri.size() + 1);
        model::Value value = message.body;
        // Unwraps a body sent as a list of one value; a list of any other length is kept as it is.
        if (const auto list = value.asList(); list && list->size() == 1)
            value = list->front();
        if (kind == u"onResult") {
            if (auto ack = AcknowledgeMessage::fromValue(value))
                return std::move(ack).value();
            // A gateway that answers with the bare result.
            AcknowledgeMessage bare;
            bare.body = value;
            return bare;
        }
        if (kind == u"onStatus") {
            // A proper error message converts itself. Otherwise each text falls back on its own
            // when missing or not text, with the details replaced by at most 500 characters
            // describing the object, and the whole object travels along in the fault.
            if (auto error = ErrorMessage::fromValue(value))
                return error->toFault();
            // The status object of a gateway that speaks no messages.
            return Fault {value.get(u"code").isText() ? value.get(u"code").toText() : u"Server.Error"_s,
                value.get(u"description").isText() ? value.get(u"description").toText()
                                                   : u"The server reported an error"_s,
                value.get(u"details").isText() ? value.get(u"details").toText() : value.describe().left(500), value};
        }
        // Addressed to this request but neither result nor status, so the reply fails here without
        // a look at later messages.
        return fault(faultcodes::MalformedReply, u"The reply could not be read"_s,
            u"unknown reply target %1"_s.arg(message.targetUri));
    }
    // The packet was decoded, but nothing in it answers this request, as with an empty packet.
    return fault(faultcodes::MalformedReply, u"The reply could not be read"_s,
        u"no answer to %1 in the reply"_s.arg(responseUri));
}

} // namespace platform::remoting
