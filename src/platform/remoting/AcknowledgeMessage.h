#pragma once

#include <QString>

#include "platform/model/Value.h"
#include "platform/remoting/MessageBase.h"
#include "platform/remoting/Result.h"

namespace platform::remoting {

// The successful reply to a message: flex.messaging.messages.AcknowledgeMessage (also read in its
// small form), sent to "/N/onResult". Its body is the operation's result; the acknowledgement of
// the ping carries the client's id in its DSId header.
struct AcknowledgeMessage : MessageBase
{
    static constexpr char16_t Alias[] = u"flex.messaging.messages.AcknowledgeMessage";

    model::Value body;
    QString correlationId; // the messageId of the message it answers

    [[nodiscard]] model::Value toValue() const;
    [[nodiscard]] static Result<AcknowledgeMessage> fromValue(const model::Value& value);
};

} // namespace platform::remoting
