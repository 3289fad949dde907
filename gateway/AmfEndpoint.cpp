/*
 * Turns one AMF request packet into one reply packet. handle decodes and limits the packet, then
 * resume walks its messages in order, answers pings itself and passes remoting calls to the
 * operations; finish encodes the collected replies and calls done. The state of a packet lives in
 * a shared Packet that the callbacks keep alive, so an operation may answer during the call or
 * later. In the later case resume returns and the operation's callback enters it again at the next
 * message.
 */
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
    // An empty id counts as missing and is replaced, so clientId holds a value after this call.
    // The ping answer relies on that when it copies the id into its header.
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

// What has to survive while an operation is pending. `next` already points past the message being
// answered, so a re-entered resume goes on with the following one.
struct AmfEndpoint::Packet
{
    AmfPacket request;
    AmfPacket reply;
    std::size_t next = 0;
    int delayMs = 0;
    bool waiting = false; // an operation has not answered yet
    bool suspended = false; // ... and resume() returned to wait for it
    Done done;
};

void AmfEndpoint::handle(QByteArrayView body, Done done)
{
    auto request = AmfPacketCodec::decode(body);
    if (!request) {
        done({400, "Not an AMF packet: " + request.error().toUtf8() + '\n', 0});
        return;
    }
    if (request->messages.size() > kMaxMessages) {
        done({413, "Too many messages in one packet (at most " + QByteArray::number(kMaxMessages) + ")\n", 0});
        return;
    }
    auto packet = std::make_shared<Packet>();
    packet->request = std::move(request).value();
    packet->reply.version = 3;
    packet->done = std::move(done);
    resume(packet);
}

// Runs until a message has to wait or none is left. An answer given during the call stays within
// this loop, so a run of quick answers does not nest calls.
void AmfEndpoint::resume(const std::shared_ptr<Packet>& packet)
{
    while (packet->next < packet->request.messages.size()) {
        // The index moves on before the fallback address is made, so a first message without a
        // response URI is answered at "/1/onResult" or "/1/onStatus".
        const AmfMessage& message = packet->request.messages[packet->next++];
        const QString responseUri = message.responseUri.isEmpty() ? u"/%1"_s.arg(packet->next) : message.responseUri;
        const auto answerWith = [packet, responseUri](const Value& answer, bool failed) {
            packet->reply.messages.push_back(
                {responseUri + (failed ? u"/onStatus"_s : u"/onResult"_s), u"null"_s, answer});
        };
        // A request body is the argument array holding the one message object.
        Value element = message.body;
        if (const auto list = element.asList(); list && list->size() == 1)
            element = list->front();
        const QString alias = element.isObject() ? element.asObject()->alias() : QString();

        if (alias == QStringView(CommandMessage::Alias)) {
            auto command = CommandMessage::fromValue(element);
            if (command && command->operation == CommandMessage::ClientPingOperation) {
                AcknowledgeMessage ack;
                answerTo(ack, *command, command->messageId);
                ack.headers.insert(u"DSId"_s, *ack.clientId);
                answerWith(ack.toValue(), false);
            } else {
                const MessageBase none;
                // An unsupported command is answered under its own message id; one that could not
                // be read has no id, so an empty request stands in.
                answerWith(errorMessage(command ? static_cast<const MessageBase&>(*command) : none,
                               command ? command->messageId : QString(), u"Server.Processing"_s,
                               command ? u"Comando no soportado"_s : command.error())
                               .toValue(),
                    true);
            }
        } else if (alias == QStringView(RemotingMessage::Alias)) {
            auto remoting = RemotingMessage::fromValue(element);
            if (!remoting) {
                answerWith(errorMessage({}, {}, u"Client.Message.Encoding"_s, remoting.error()).toValue(), true);
                continue;
            }
            auto sent = std::make_shared<RemotingMessage>(std::move(remoting).value());
            RemoteCall call {sent->destination, sent->source, sent->operation, sent->body};
            if (m_onCall)
                m_onCall(call);
            // The packet gets one reply, so the longest delay applies: 50 and 200 ms give 200, not
            // 250.
            packet->delayMs = std::max(packet->delayMs, m_operations.delayFor(call.operation));
            // Set before the call, because the operation may answer inside it and clear the flag.
            // Setting it afterwards would leave the packet waiting for good.
            packet->waiting = true;
            // The callback keeps the packet and the request alive but holds a plain `this`, so the
            // endpoint has to outlive pending answers.
            m_operations.answer(call, [this, packet, sent, answerWith](GatewayOperations::Outcome outcome) {
                if (auto* fault = std::get_if<GatewayOperations::Fault>(&outcome)) {
                    answerWith(
                        errorMessage(*sent, sent->messageId, fault->faultCode, fault->faultString, fault->faultDetail)
                            .toValue(),
                        true);
                } else {
                    AcknowledgeMessage ack;
                    answerTo(ack, *sent, sent->messageId);
                    ack.body = std::get<Value>(std::move(outcome));
                    answerWith(ack.toValue(), false);
                }
                packet->waiting = false;
                // False when the answer came during the call: the loop below is still running and
                // goes on by itself. Resuming here too would work on the messages twice.
                if (packet->suspended) {
                    packet->suspended = false;
                    resume(packet);
                }
            });
            if (packet->waiting) {
                packet->suspended = true;
                return; // the operation's answer resumes the packet
            }
        } else {
            answerWith(errorMessage({}, {}, u"Client.Message.Encoding"_s,
                           u"Mensaje no reconocido: %1"_s.arg(alias.isEmpty() ? element.describe(80) : alias))
                           .toValue(),
                true);
        }
    }
    finish(packet);
}

// Reached once per packet, after its last message. `done` is moved out first and then called with
// the encoded reply, or with status 500 when encoding fails.
void AmfEndpoint::finish(const std::shared_ptr<Packet>& packet)
{
    Done done = std::move(packet->done);
    auto encoded = AmfPacketCodec::encode(packet->reply);
    if (!encoded) {
        done({500, "Cannot write the reply: " + encoded.error().toUtf8() + '\n', 0});
        return;
    }
    done({200, std::move(encoded).value(), packet->delayMs});
}

} // namespace gateway
