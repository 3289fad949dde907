#pragma once

#include <QString>

#include "platform/model/Value.h"
#include "platform/remoting/MessageBase.h"
#include "platform/remoting/Result.h"

namespace platform::remoting {

// A call of one operation of a remote service: flex.messaging.messages.RemotingMessage.
struct RemotingMessage : MessageBase
{
    static constexpr char16_t Alias[] = u"flex.messaging.messages.RemotingMessage";

    QString operation;
    QString source;
    model::ValueList body; // the positional arguments

    [[nodiscard]] model::Value toValue() const;
    // Reads a decoded typed object of this class (the gateway's side).
    [[nodiscard]] static Result<RemotingMessage> fromValue(const model::Value& value);
};

} // namespace platform::remoting
