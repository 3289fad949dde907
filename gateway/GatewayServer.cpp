/*
 * Runs the gateway's lifetime and connects its layers: start() opens the store, configures the
 * operations and stacks the AMF endpoint and the HTTPS listener on top of them. A request goes
 * from the listener to handle(), which checks the media type and passes the body to the endpoint;
 * the answer returns through a callback, possibly later, and may be held back by a scripted delay.
 * A non-null m_https marks a running gateway. Scripts live in the operations object, which exists
 * from construction on.
 */
#include "GatewayServer.h"

#include <utility>

#include <QDateTime>
#include <QTimer>

#include "AmfEndpoint.h"
#include "com/crypto/AES.h"

using namespace Qt::StringLiterals;

namespace gateway {

// The operations keep a reference to m_store, so m_store has to stay declared before m_operations.
// The default settings hold until start() supplies the real ones.
GatewayServer::GatewayServer(QObject* parent)
    : QObject(parent)
    , m_operations(std::make_unique<GatewayOperations>(m_store, GatewayOperations::Settings {}))
{ }

// Defined here because the header only forward-declares AmfEndpoint, and unique_ptr needs the
// complete type to delete it.
GatewayServer::~GatewayServer() = default;

// The certificate is loaded before the store is opened, so a bad certificate or key leaves the
// database file untouched. Listening comes last, when everything a request needs is in place.
std::optional<QString> GatewayServer::start(Config config)
{
    if (m_https)
        return u"the gateway is already running"_s;
    m_config = std::move(config);
    if (m_config.passphrase.isEmpty())
        return u"no sign-in passphrase was given"_s;
    if (!m_config.clock)
        m_config.clock = [] { return QDateTime::currentMSecsSinceEpoch(); };

    QString error;
    auto tls = HttpsServer::loadIdentity(m_config.certFile, m_config.keyFile, error);
    if (!tls)
        return error;
    if (auto storeError = m_store.open(m_config.dbFile, m_config.passwordIterations))
        return u"cannot open the store %1: %2"_s.arg(m_config.dbFile, *storeError);
    // Sessions do not outlive the gateway process.
    m_store.closeAllSessions();

    GatewayOperations::Settings settings;
    // The lambda holds its own copy of the passphrase and does not refer back to m_config.
    settings.decrypt = [passphrase = m_config.passphrase](
                           const QString& wire) { return AES::decrypt(wire, passphrase, AES::BIT_KEY_256); };
    settings.clock = m_config.clock;
    settings.sessionTtlMs = m_config.sessionTtlMs;
    settings.maxPictureBytes = m_config.maxPictureBytes;
    settings.passwordIterations = m_config.passwordIterations;
    settings.maxSignInsInFlight = m_config.maxSignInsInFlight;
    m_operations->setSettings(std::move(settings));
    std::function<void(const RemoteCall&)> record;
    // With 0 the function stays empty and nothing is recorded. With 2, a third call is appended
    // and the oldest then dropped.
    if (m_config.recordedCallsKept > 0) {
        record = [this](const RemoteCall& call) {
            m_calls.push_back(call);
            while (m_calls.size() > m_config.recordedCallsKept)
                m_calls.pop_front();
        };
    }
    m_endpoint = std::make_unique<AmfEndpoint>(*m_operations, std::move(record));

    HttpsServer::Options options;
    options.path = kPath;
    options.limits.maxBodyBytes = m_config.maxRequestBytes;
    options.timeouts = {.idleMs = m_config.idleTimeoutMs, .requestMs = m_config.requestTimeoutMs};
    options.handshakeTimeoutMs = m_config.handshakeTimeoutMs;
    options.maxConnections = m_config.maxConnections;
    options.maxHeldBodyBytes = m_config.maxHeldRequestBytes;
    m_https = std::make_unique<HttpsServer>(*tls, options,
        [this](const HttpRequest& request, HttpConnection::Respond respond) { handle(request, respond); });
    if (auto listenError = m_https->listen(m_config.port)) {
        // Resetting makes port() and openConnections() answer 0 again and lets start() pass its
        // first check.
        m_https.reset();
        return u"cannot listen on 127.0.0.1:%1: %2"_s.arg(m_config.port).arg(*listenError);
    }
    return std::nullopt;
}

quint16 GatewayServer::port() const
{
    return m_https ? m_https->port() : 0;
}

QUrl GatewayServer::url() const
{
    QUrl url;
    url.setScheme(u"https"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(port());
    url.setPath(QString::fromLatin1(kPath));
    return url;
}

int GatewayServer::openConnections() const
{
    return m_https ? m_https->openConnections() : 0;
}

// Parameters after the first semicolon are ignored, as is case: "Application/X-AMF; charset=utf-8"
// is accepted.
bool GatewayServer::isAmf(const HttpRequest& request)
{
    const QByteArray type = request.header("content-type");
    const qsizetype end = type.indexOf(';');
    return (end < 0 ? type : type.left(end)).trimmed().compare("application/x-amf", Qt::CaseInsensitive) == 0;
}

void GatewayServer::handle(const HttpRequest& request, const HttpConnection::Respond& respond)
{
    if (!isAmf(request)) {
        respond(HttpReply::plain(415, "Unsupported Media Type: send application/x-amf\n"));
        return;
    }
    // `respond` is captured by copy because a sign-in's answer arrives after this method has
    // returned.
    m_endpoint->handle(request.body, [this, respond](AmfEndpoint::Answer answer) {
        HttpReply reply {answer.status,
            answer.status == 200 ? QByteArray("application/x-amf") : QByteArray("text/plain; charset=utf-8"),
            std::move(answer.body)};
        if (answer.delayMs <= 0) {
            respond(std::move(reply));
            return;
        }
        // A timer delays the reply without blocking other clients. With `this` as its context, it
        // does not fire once the server is destroyed.
        QTimer::singleShot(
            answer.delayMs, this, [respond, reply = std::move(reply)]() mutable { respond(std::move(reply)); });
    });
}

void GatewayServer::scriptReply(const QString& operation, platform::model::Value reply)
{
    m_operations->script(operation).reply = std::move(reply);
}

void GatewayServer::scriptCode(const QString& operation, int codigo, const QString& detalle)
{
    platform::model::Value reply = GatewayOperations::result(codigo, detalle);
    // A sign-in normally answers a typed record, so its scripted result needs that alias too.
    if (operation == u"authenticateUser"_s)
        reply.asObject()->setAlias(u"VOUsuario"_s);
    scriptReply(operation, std::move(reply));
}

void GatewayServer::scriptFault(const QString& operation, const QString& faultCode, const QString& faultString)
{
    m_operations->script(operation).fault = OperationScript::Fault {faultCode, faultString};
}

void GatewayServer::scriptDelay(const QString& operation, int delayMs)
{
    m_operations->script(operation).delayMs = delayMs;
}

void GatewayServer::clearScripts()
{
    m_operations->clearScripts();
}

} // namespace gateway
