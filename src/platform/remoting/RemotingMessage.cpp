/*
 * Converts a remote call between its struct and the typed key/value object a Value carries. Both
 * directions use the same field names and leave the shared message fields to messagefields; only
 * reading can fail.
 */
#include "platform/remoting/RemotingMessage.h"

#include "platform/model/ObservableList.h"
#include "platform/remoting/MessageFields.h"

using namespace Qt::StringLiterals;

namespace platform::remoting {

model::Value RemotingMessage::toValue() const
{
    auto object = std::make_shared<model::ValueObject>(QString::fromUtf16(Alias));
    object->reserve(9);
    object->insert(u"source"_s, source);
    object->insert(u"operation"_s, operation);
    object->insert(u"body"_s, model::Value::list(body));
    messagefields::writeBase(*this, *object);
    return model::Value(std::move(object));
}

Result<RemotingMessage> RemotingMessage::fromValue(const model::Value& value)
{
    auto found = messagefields::messageObject(value, Alias);
    if (!found)
        return Failure {found.error()};
    const model::ValueObject& object = **found;
    RemotingMessage message;
    messagefields::readBase(object, message);
    message.operation = messagefields::text(object, u"operation");
    message.source = messagefields::text(object, u"source");
    // Checked before the body, so that the failure about the arguments below can name the
    // operation.
    if (message.operation.isEmpty())
        return Failure {u"a remoting message without operation"_s};
    // Arguments may come as a plain list or as a collection. Null or undefined leaves the body
    // empty, so a call without arguments is valid; a value of another form is a failure.
    const model::Value body = object.value(u"body");
    if (const auto list = body.asList())
        message.body = *list;
    else if (const auto collection = body.asCollection())
        message.body = collection->items();
    else if (!body.isNullish())
        return Failure {u"the arguments of %1 are no array"_s.arg(message.operation)};
    return message;
}

} // namespace platform::remoting
