/*
 * Converts command messages to and from aliased key/value objects. Both directions handle the
 * operation, correlation id and body here and leave the common message fields to the messagefields
 * helpers.
 */
#include "platform/remoting/CommandMessage.h"

#include "platform/remoting/MessageFields.h"

using namespace Qt::StringLiterals;

namespace platform::remoting {

CommandMessage CommandMessage::clientPing(QString messageId)
{
    CommandMessage ping;
    ping.operation = ClientPingOperation;
    ping.messageId = std::move(messageId);
    // The messagefields names are UTF-16 constants, hence the conversion to QString for the header
    // keys.
    ping.headers.insert(QString::fromUtf16(messagefields::DSId), u"nil"_s);
    ping.headers.insert(QString::fromUtf16(messagefields::DSMessagingVersion), 1);
    return ping;
}

model::Value CommandMessage::toValue() const
{
    auto object = std::make_shared<model::ValueObject>(QString::fromUtf16(Alias));
    object->reserve(9);
    object->insert(u"operation"_s, operation);
    object->insert(u"correlationId"_s, correlationId);
    object->insert(u"body"_s, body);
    messagefields::writeBase(*this, *object);
    return model::Value(std::move(object));
}

Result<CommandMessage> CommandMessage::fromValue(const model::Value& value)
{
    auto found = messagefields::messageObject(value, Alias);
    if (!found)
        return Failure {found.error()};
    const model::ValueObject& object = **found;
    const model::Value* op = object.find(u"operation");
    const double code = op ? op->toNumber() : 0;
    // The range is tested before the cast, since casting a double that does not fit an int is
    // undefined. The negated form also refuses NaN, and the last test refuses fractions: 5.5 casts
    // to 5 and differs, while 5.0 passes.
    if (!op || !op->isNumber() || !(code >= 0 && code <= 1000) || code != static_cast<int>(code))
        return Failure {u"a command message without a valid operation"_s};
    CommandMessage message;
    messagefields::readBase(object, message);
    message.operation = static_cast<int>(code);
    message.correlationId = messagefields::text(object, u"correlationId");
    message.body = object.value(u"body");
    return message;
}

} // namespace platform::remoting
