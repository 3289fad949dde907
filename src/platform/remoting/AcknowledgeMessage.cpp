/*
 * Converts the acknowledgement to and from an aliased key/value object, leaving the fields of the
 * base message to the shared helpers.
 */
#include "platform/remoting/AcknowledgeMessage.h"

#include "platform/remoting/MessageFields.h"

using namespace Qt::StringLiterals;

namespace platform::remoting {

model::Value AcknowledgeMessage::toValue() const
{
    auto object = std::make_shared<model::ValueObject>(QString::fromUtf16(Alias));
    // Capacity only; members appear in the order of the inserts, so these two come first.
    object->reserve(8);
    object->insert(u"correlationId"_s, correlationId);
    object->insert(u"body"_s, body);
    messagefields::writeBase(*this, *object);
    return model::Value(std::move(object));
}

Result<AcknowledgeMessage> AcknowledgeMessage::fromValue(const model::Value& value)
{
    auto found = messagefields::messageObject(value, Alias);
    if (!found)
        return Failure {found.error()};
    AcknowledgeMessage message;
    messagefields::readBase(**found, message);
    message.correlationId = messagefields::text(**found, u"correlationId");
    // A missing body reads as undefined and does not fail the message.
    message.body = (*found)->value(u"body");
    return message;
}

} // namespace platform::remoting
