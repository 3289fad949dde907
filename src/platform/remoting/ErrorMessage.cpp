/*
 * Converts error messages to and from key/value objects. Writing extends the object the
 * acknowledgement builds, whereas reading takes every field from the object itself, without the
 * acknowledgement's own fromValue().
 */
#include "platform/remoting/ErrorMessage.h"

#include "platform/remoting/MessageFields.h"

using namespace Qt::StringLiterals;

namespace platform::remoting {

model::Value ErrorMessage::toValue() const
{
    // The acknowledgement's members, then the fault's own.
    const model::Value base = AcknowledgeMessage::toValue();
    // The object is shared with base, so the changes below show up in the value returned.
    const auto object = base.asObject();
    // Replaces the alias set by the acknowledgement; without this the object would go out under
    // the wrong class name.
    object->setAlias(QString::fromUtf16(Alias));
    object->insert(u"faultCode"_s, faultCode);
    object->insert(u"faultString"_s, faultString);
    object->insert(u"faultDetail"_s, faultDetail);
    // An unset cause is written as null, so the member is present in either case and never
    // undefined.
    object->insert(u"rootCause"_s, rootCause.isUndefined() ? model::Value::null() : rootCause);
    object->insert(u"extendedData"_s, extendedData.isUndefined() ? model::Value::null() : extendedData);
    return base;
}

Result<ErrorMessage> ErrorMessage::fromValue(const model::Value& value)
{
    // An object that messageObject() does not accept for this alias is refused before any field is
    // read.
    auto found = messagefields::messageObject(value, Alias);
    if (!found)
        return Failure {found.error()};
    const model::ValueObject& object = **found;
    ErrorMessage message;
    messagefields::readBase(object, message);
    message.correlationId = messagefields::text(object, u"correlationId");
    message.body = object.value(u"body");
    message.faultCode = messagefields::text(object, u"faultCode");
    message.faultString = messagefields::text(object, u"faultString");
    message.faultDetail = messagefields::text(object, u"faultDetail");
    message.rootCause = object.value(u"rootCause");
    message.extendedData = object.value(u"extendedData");
    return message;
}

} // namespace platform::remoting
