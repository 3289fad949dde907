#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "platform/model/Value.h"
#include "platform/remoting/MessageBase.h"
#include "platform/remoting/Result.h"

// Reading and writing the members that the remoting messages share. Internal to the messages.
namespace platform::remoting::messagefields {

inline constexpr char16_t DSId[] = u"DSId";
inline constexpr char16_t DSEndpoint[] = u"DSEndpoint";
inline constexpr char16_t DSMessagingVersion[] = u"DSMessagingVersion";

// The typed object of a message class, or a failure naming what was expected.
Result<std::shared_ptr<model::ValueObject>> messageObject(const model::Value& value, QStringView alias);

QString text(const model::ValueObject& object, QStringView key);
double number(const model::ValueObject& object, QStringView key);

// The shared members, written after the message's own ones.
void writeBase(const MessageBase& message, model::ValueObject& object);
void readBase(const model::ValueObject& object, MessageBase& message);

} // namespace platform::remoting::messagefields
