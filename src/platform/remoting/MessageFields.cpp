/*
 * Maps the members shared by remoting messages to and from a keyed object. Only the alias check in
 * messageObject can answer a failure; the readers after it are lenient, so a missing or wrongly
 * typed member becomes a default or leaves the target as it was.
 */
#include "platform/remoting/MessageFields.h"

using namespace Qt::StringLiterals;

namespace platform::remoting::messagefields {

Result<std::shared_ptr<model::ValueObject>> messageObject(const model::Value& value, QStringView alias)
{
    auto object = value.asObject();
    if (!object || object->alias() != alias)
        return Failure {u"expected a %1, got %2"_s.arg(alias, value.describe(200))};
    return object;
}

QString text(const model::ValueObject& object, QStringView key)
{
    const model::Value* v = object.find(key);
    // Nothing is converted: a number under this key reads as an empty string, just like a missing
    // key.
    return v && v->isText() ? v->toText() : QString();
}

double number(const model::ValueObject& object, QStringView key)
{
    const model::Value* v = object.find(key);
    return v && v->isNumber() ? v->toNumber() : 0.0;
}

void writeBase(const MessageBase& message, model::ValueObject& object)
{
    object.insert(u"clientId"_s, message.clientId ? model::Value(*message.clientId) : model::Value::null());
    object.insert(u"destination"_s, message.destination);
    auto headers = std::make_shared<model::ValueObject>(message.headers);
    // Clears the alias on the copy only, so headers that readBase took from a typed object are
    // written without it and the message stays unchanged.
    headers->setAlias({});
    object.insert(u"headers"_s, model::Value(std::move(headers)));
    object.insert(u"messageId"_s, message.messageId);
    object.insert(u"timestamp"_s, message.timestamp);
    object.insert(u"timeToLive"_s, message.timeToLive);
}

void readBase(const model::ValueObject& object, MessageBase& message)
{
    // A null or missing id leaves message.clientId untouched, whereas destination and messageId
    // below are overwritten even when absent.
    if (const model::Value* v = object.find(u"clientId"); v && v->isText())
        message.clientId = v->toText();
    message.destination = text(object, u"destination");
    if (const model::Value* v = object.find(u"headers")) {
        if (const auto h = v->asObject())
            message.headers = *h;
    }
    message.messageId = text(object, u"messageId");
    message.timestamp = number(object, u"timestamp");
    message.timeToLive = number(object, u"timeToLive");
}

} // namespace platform::remoting::messagefields
