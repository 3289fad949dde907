#include "AmfEndpoint.h"

#include <algorithm>
#include <utility>

#include <QDateTime>
#include <QUuid>

#include "platform/remoting/AcknowledgeMessage.h"
#include "platform/remoting/AmfPacketCodec.h"
#include "platform/remoting/CommandMessage.h"
#include "platform/remoting/ErrorMessage.h"
#include "platform/remoting/RemotingMessage.h"

using platform::model::Value;
using namespace platform::remoting;
using namespace Qt::StringLiterals;

namespace gateway {

namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Fills the members every reply carries from the message it answers.
template <typename Reply> void answerTo(Reply& reply, const MessageBase& request, const QString& correlationId)
{
    reply.clientId = request.clientId && !request.clientId->isEmpty() ? request.clientId : std::optional(newId());
    reply.destination = request.destination;
    reply.messageId = newId();
    reply.correlationId = correlationId;
    reply.timestamp = static_cast<double>(QDateTime::currentMSecsSinceEpoch());
}

ErrorMessage errorMessage(const MessageBase& request, const QString& correlationId, QString faultCode,
    QString faultString, QString faultDetail = {})
{
    ErrorMessage error;
    answerTo(error, request, correlationId);
    error.faultCode = std::move(faultCode);
    error.faultString = std::move(faultString);
    error.faultDetail = std::move(faultDetail);
    return error;
}

} // namespace

AmfEndpoint::AmfEndpoint(GatewayOperations& operations, std::function<void(const RemoteCall&)> onCall)
    : m_operations(operations)
    , m_onCall(std::move(onCall))
{ }

AmfEndpoint::Answer AmfEndpoint::handle(QByteArrayView body)
{
    auto request = AmfPacketCodec::decode(body);
    if (!request)
        return {400, "Not an AMF packet: " + request.error().toUtf8() + '\n', 0};

    AmfPacket reply;
    reply.version = 3;
    int delayMs = 0;
    int index = 0;
    for (const AmfMessage& message : request->messages) {
        ++index;
        const QString responseUri = message.responseUri.isEmpty() ? u"/%1"_s.arg(index) : message.responseUri;
        // A request body is the argument array holding the one message object.
        Value element = message.body;
        if (const auto list = element.asList(); list && list->size() == 1)
            element = list->front();
        const QString alias = element.isObject() ? element.asObject()->alias() : QString();

        Value answer;
        bool failed = false;
        if (alias == QStringView(CommandMessage::Alias)) {
            auto command = CommandMessage::fromValue(element);
            if (command && command->operation == CommandMessage::ClientPingOperation) {
                AcknowledgeMessage ack;
                answerTo(ack, *command, command->messageId);
                ack.headers.insert(u"DSId"_s, *ack.clientId);
                answer = ack.toValue();
            } else {
                const MessageBase none;
                answer = errorMessage(command ? static_cast<const MessageBase&>(*command) : none,
                    command ? command->messageId : QString(), u"Server.Processing"_s,
                    command ? u"Comando no soportado"_s : command.error())
                             .toValue();
                failed = true;
            }
        } else if (alias == QStringView(RemotingMessage::Alias)) {
            auto remoting = RemotingMessage::fromValue(element);
            if (!remoting) {
                answer = errorMessage({}, {}, u"Client.Message.Encoding"_s, remoting.error()).toValue();
                failed = true;
            } else {
                RemoteCall call {remoting->destination, remoting->source, remoting->operation, remoting->body};
                if (m_onCall)
                    m_onCall(call);
                delayMs = std::max(delayMs, m_operations.delayFor(call.operation));
                auto outcome = m_operations.call(call);
                if (auto* fault = std::get_if<GatewayOperations::Fault>(&outcome)) {
                    answer = errorMessage(
                        *remoting, remoting->messageId, fault->faultCode, fault->faultString, fault->faultDetail)
                                 .toValue();
                    failed = true;
                } else {
                    AcknowledgeMessage ack;
                    answerTo(ack, *remoting, remoting->messageId);
                    ack.body = std::get<Value>(std::move(outcome));
                    answer = ack.toValue();
                }
            }
        } else {
            answer = errorMessage({}, {}, u"Client.Message.Encoding"_s,
                u"Mensaje no reconocido: %1"_s.arg(alias.isEmpty() ? element.describe().left(80) : alias))
                         .toValue();
            failed = true;
        }
        reply.messages.push_back({responseUri + (failed ? u"/onStatus"_s : u"/onResult"_s), u"null"_s, answer});
    }

    auto encoded = AmfPacketCodec::encode(reply);
    if (!encoded)
        return {500, "Cannot write the reply: " + encoded.error().toUtf8() + '\n', 0};
    return {200, std::move(encoded).value(), delayMs};
}

} // namespace gateway
