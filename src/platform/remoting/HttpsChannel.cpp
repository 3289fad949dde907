#include "platform/remoting/HttpsChannel.h"

#include <algorithm>
#include <map>

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QUuid>

#include "platform/remoting/AmfPacketCodec.h"
#include "platform/remoting/CommandMessage.h"
#include "platform/remoting/ErrorMessage.h"
#include "platform/remoting/MessageFields.h"

using namespace Qt::StringLiterals;

namespace platform::remoting {

namespace {

struct Defaults
{
    QList<QSslCertificate> cas;
    std::chrono::milliseconds timeout {60000};
};

Defaults& defaults()
{
    static Defaults d;
    return d;
}

Fault fault(const char16_t* code, QString text, QString detail = {})
{
    return Fault {QString::fromUtf16(code), std::move(text), std::move(detail), {}};
}

// One manager per set of trusted CAs, so that a connection verified against one set is never
// reused for a channel that trusts another. They live as long as the application object.
QNetworkAccessManager& sharedManager(const QList<QSslCertificate>& cas)
{
    static std::map<QByteArray, QPointer<QNetworkAccessManager>> managers;
    QList<QByteArray> digests;
    for (const QSslCertificate& ca : cas)
        digests.push_back(ca.digest(QCryptographicHash::Sha256));
    std::sort(digests.begin(), digests.end());
    const QByteArray key = digests.join(',');
    QPointer<QNetworkAccessManager>& slot = managers[key];
    if (!slot)
        slot = new QNetworkAccessManager(QCoreApplication::instance()); // owned by the application
    return *slot;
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
    , m_extraCas(defaults().cas)
    , m_timeout(defaults().timeout)
{ }

HttpsChannel::~HttpsChannel()
{
    // The replies belong to the shared manager: stop them without hearing their end.
    const auto replies = std::exchange(m_replies, {});
    for (QNetworkReply* reply : replies) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        delete reply;
    }
}

QNetworkAccessManager& HttpsChannel::manager()
{
    return sharedManager(m_extraCas);
}

void HttpsChannel::addCaCertificates(const QList<QSslCertificate>& certificates)
{
    m_extraCas += certificates;
}

void HttpsChannel::addDefaultCaCertificates(const QList<QSslCertificate>& certificates)
{
    defaults().cas += certificates;
}

std::optional<QString> HttpsChannel::addDefaultCaCertificatesFromFile(const QString& path)
{
    const auto certificates = QSslCertificate::fromPath(path, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    if (certificates.isEmpty())
        return u"no certificate could be read from %1"_s.arg(path);
    addDefaultCaCertificates(certificates);
    return std::nullopt;
}

QList<QSslCertificate> HttpsChannel::defaultCaCertificates()
{
    return defaults().cas;
}

void HttpsChannel::clearDefaultCaCertificates()
{
    defaults().cas.clear();
}

void HttpsChannel::setDefaultTransferTimeout(std::chrono::milliseconds timeout)
{
    defaults().timeout = timeout;
}

std::chrono::milliseconds HttpsChannel::defaultTransferTimeout()
{
    return defaults().timeout;
}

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
    m_waitingForPing.push_back({std::move(message), std::move(done)});
    if (!m_pinging)
        startPing();
}

void HttpsChannel::startPing()
{
    m_pinging = true;
    CommandMessage ping = CommandMessage::clientPing(newMessageId());
    ping.headers.insert(QString::fromUtf16(messagefields::DSEndpoint), model::Value::null());
    const auto known = knownIds().find(m_endpoint.toString());
    if (known != knownIds().end())
        ping.headers.insert(QString::fromUtf16(messagefields::DSId), known->second);
    post(ping.toValue(), [this](Channel::Outcome outcome) { pingAnswered(std::move(outcome)); });
}

void HttpsChannel::pingAnswered(Channel::Outcome outcome)
{
    m_pinging = false;
    auto queued = std::exchange(m_waitingForPing, {});
    if (auto* failed = std::get_if<Fault>(&outcome)) {
        // The calls waiting for the ping share its fault; the next call pings again.
        for (Queued& call : queued)
            call.done(*failed);
        return;
    }
    m_pinged = true;
    const auto& ack = std::get<AcknowledgeMessage>(outcome);
    const model::Value id = ack.headers.value(messagefields::DSId);
    if (id.isText() && !id.toText().isEmpty()) {
        m_dsId = id.toText();
        knownIds()[m_endpoint.toString()] = *m_dsId;
    }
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

void HttpsChannel::post(const model::Value& message, ReplyHandler handler)
{
    const QString responseUri = u"/%1"_s.arg(m_nextResponse++);
    AmfPacket packet;
    packet.messages.push_back({u"null"_s, responseUri, model::Value::list({message})});
    auto bytes = AmfPacketCodec::encode(packet);
    if (!bytes) {
        QMetaObject::invokeMethod(
            this,
            [handler = std::move(handler), error = bytes.error()] {
                handler(fault(faultcodes::InvokeFailed, u"The call could not be encoded"_s, error));
            },
            Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-amf"_s);
    request.setTransferTimeout(static_cast<int>(m_timeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (m_endpoint.scheme() == u"https"_s) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!m_extraCas.isEmpty())
            ssl.addCaCertificates(m_extraCas);
        request.setSslConfiguration(ssl);
    }

    QNetworkReply* reply = manager().post(request, bytes.value());
    m_replies.push_back(reply);
    const auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply, tooLarge](qint64 received, qint64) {
        if (static_cast<std::size_t>(received) > m_limits.maxPacketBytes && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, responseUri, tooLarge, handler = std::move(handler)] {
        finished(reply, responseUri, *tooLarge, handler);
    });
}

void HttpsChannel::finished(
    QNetworkReply* reply, const QString& responseUri, bool tooLarge, const ReplyHandler& handler)
{
    m_replies.removeOne(reply);
    reply->deleteLater();
    const QString where = m_endpoint.toString(QUrl::RemoveUserInfo);
    if (tooLarge) {
        handler(fault(faultcodes::MalformedReply, u"The reply is too large"_s,
            u"more than %1 bytes from %2"_s.arg(m_limits.maxPacketBytes).arg(where)));
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    switch (reply->error()) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        handler(fault(faultcodes::RequestTimeout, u"The request timed out"_s,
            u"no transfer for %1 ms from %2"_s.arg(m_timeout.count()).arg(where)));
        return;
    case QNetworkReply::SslHandshakeFailedError:
        handler(fault(faultcodes::SecurityError, u"The server's certificate was refused"_s,
            u"%1: %2"_s.arg(where, reply->errorString())));
        return;
    default:
        if (!status.isValid()) {
            handler(fault(faultcodes::ConnectFailed, u"Could not connect to the server"_s,
                u"%1: %2"_s.arg(where, reply->errorString())));
            return;
        }
        break; // an HTTP error status, reported below
    }
    if (status.toInt() != 200) {
        handler(fault(faultcodes::CallFailed, u"HTTP status %1"_s.arg(status.toInt()),
            u"%1 answered %2 %3"_s.arg(where)
                .arg(status.toInt())
                .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())));
        return;
    }
    handler(readReply(reply->readAll(), responseUri));
}

Channel::Outcome HttpsChannel::readReply(const QByteArray& body, const QString& responseUri) const
{
    auto packet = AmfPacketCodec::decode(body, m_limits);
    if (!packet)
        return fault(faultcodes::MalformedReply, u"The reply could not be read"_s, packet.error());
    for (const AmfMessage& message : packet->messages) {
        if (!message.targetUri.startsWith(responseUri + u'/'))
            continue;
        const QStringView kind = QStringView(message.targetUri).mid(responseUri.size() + 1);
        model::Value value = message.body;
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
            if (auto error = ErrorMessage::fromValue(value))
                return error->toFault();
            // The status object of a gateway that speaks no messages.
            return Fault {value.get(u"code").isText() ? value.get(u"code").toText() : u"Server.Error"_s,
                value.get(u"description").isText() ? value.get(u"description").toText()
                                                   : u"The server reported an error"_s,
                value.get(u"details").isText() ? value.get(u"details").toText() : value.describe().left(500), value};
        }
        return fault(faultcodes::MalformedReply, u"The reply could not be read"_s,
            u"unknown reply target %1"_s.arg(message.targetUri));
    }
    return fault(faultcodes::MalformedReply, u"The reply could not be read"_s,
        u"no answer to %1 in the reply"_s.arg(responseUri));
}

} // namespace platform::remoting
