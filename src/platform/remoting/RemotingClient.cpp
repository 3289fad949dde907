/*
 * Turns a named call into a message on a channel, and the channel's outcome into the result or
 * fault of a token. send() looks up the operation, makes the channel when there is none and passes
 * it a callback that holds the token but only a weak link to the client. deliver() then keeps the
 * gateway's client id for later messages, converts the body and completes the token. Operations
 * and endpoint are read at send(), the converter only when the reply arrives.
 */
#include "platform/remoting/RemotingClient.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QUrl>
#include <QUuid>

#include "platform/remoting/HttpsChannel.h"

using namespace Qt::StringLiterals;

namespace platform::remoting {

namespace {

// Built on first use, so it can be set during static initialisation; while it is empty,
// makeChannel() falls back to the shared HTTPS channel.
RemotingClient::ChannelFactory& channelFactory()
{
    static RemotingClient::ChannelFactory factory;
    return factory;
}

std::shared_ptr<Channel> makeChannel(const QString& endpoint)
{
    if (const auto& factory = channelFactory())
        return factory(endpoint);
    return HttpsChannel::shared(QUrl(endpoint));
}

QString newMessageId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

RemotingClient::RemotingClient()
    : m_alive(std::make_shared<RemotingClient*>(this))
{ }

RemotingClient::~RemotingClient() = default;

void RemotingClient::setOperations(std::vector<Operation> operations)
{
    m_operations = std::move(operations);
}

// With duplicate names the first entry wins. The pointer is valid only until setOperations()
// replaces the list.
const Operation* RemotingClient::operation(QStringView name) const
{
    for (const Operation& op : m_operations) {
        if (op.name() == name)
            return &op;
    }
    return nullptr;
}

void RemotingClient::setEndpoint(QString endpoint)
{
    // The same endpoint keeps the current channel. A different one retires even a channel given to
    // setChannel(), so call that afterwards.
    if (endpoint == m_endpoint)
        return;
    m_endpoint = std::move(endpoint);
    // Calls already in flight on the old channel still get their answer.
    if (m_channel)
        m_retiredChannels.push_back(std::move(m_channel));
}

void RemotingClient::setDefaultChannelFactory(ChannelFactory factory)
{
    channelFactory() = std::move(factory);
}

void RemotingClient::setChannel(std::unique_ptr<Channel> channel)
{
    if (m_channel)
        m_retiredChannels.push_back(std::move(m_channel));
    m_channel = std::move(channel);
}

AsyncTokenPtr RemotingClient::send(QStringView operationName, model::ValueList arguments)
{
    const Operation* op = operation(operationName);
    const QString messageId = newMessageId();
    auto token = std::make_shared<AsyncToken>(operationName.toString(), messageId);
    if (!op) {
        deliverFaultLater(token,
            {QString::fromUtf16(faultcodes::InvokeFailed), u"Unknown operation: %1"_s.arg(operationName), {}, {}});
        return token;
    }
    // Null before the first call and again after setEndpoint() has moved the old channel away.
    if (!m_channel) {
        if (m_endpoint.isEmpty()) {
            deliverFaultLater(token, {QString::fromUtf16(faultcodes::InvokeFailed), u"No endpoint set"_s, {}, {}});
            return token;
        }
        m_channel = makeChannel(m_endpoint);
    }

    RemotingMessage message;
    message.operation = op->name();
    message.source = m_source;
    message.destination = m_destination;
    message.body = std::move(arguments);
    message.messageId = messageId;
    message.clientId = m_clientId;

    // The client holds the lasting strong reference, so once it is destroyed lock() gives null and
    // the answer is dropped.
    std::weak_ptr<RemotingClient*> alive = m_alive;
    // The operation is copied because setOperations() may free the entry behind op before the
    // reply arrives.
    m_channel->call(std::move(message), [alive, token, op = *op](Channel::Outcome outcome) {
        if (const auto client = alive.lock())
            (*client)->deliver(token, op, std::move(outcome));
    });
    return token;
}

void RemotingClient::deliver(const AsyncTokenPtr& token, const Operation& operation, Channel::Outcome outcome)
{
    if (auto* fault = std::get_if<Fault>(&outcome)) {
        token->applyFault(std::move(*fault));
        return;
    }
    auto& ack = std::get<AcknowledgeMessage>(outcome);
    // An acknowledgement without an id keeps the one already known.
    if (ack.clientId && !ack.clientId->isEmpty())
        m_clientId = ack.clientId;
    if (!m_converter) {
        token->applyResult(std::move(ack.body));
        return;
    }
    auto converted = m_converter(ack.body, operation);
    // A reply that arrived well but does not fit the declared type still ends as a fault, with the
    // converter's error as its text.
    if (!converted) {
        token->applyFault({QString::fromUtf16(faultcodes::ResultConversion), converted.error(), {}, {}});
        return;
    }
    token->applyResult(std::move(converted).value());
}

void RemotingClient::deliverFaultLater(const AsyncTokenPtr& token, Fault fault)
{
    // The caller attaches its responder after send() returns, so the fault waits for the event loop.
    QObject* context = QCoreApplication::instance();
    // Without an application object there is no context to queue on, so the fault is applied
    // before send() returns.
    if (!context) {
        token->applyFault(std::move(fault));
        return;
    }
    QMetaObject::invokeMethod(
        context, [token, fault = std::move(fault)]() mutable { token->applyFault(std::move(fault)); },
        Qt::QueuedConnection);
}

} // namespace platform::remoting
