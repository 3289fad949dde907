#pragma once

#include <QString>

#include "platform/model/Value.h"
#include "platform/remoting/MessageBase.h"
#include "platform/remoting/Result.h"

namespace platform::remoting {

// A channel-level command: flex.messaging.messages.CommandMessage (also read in its small form).
// The client sends only the ping, once per channel before its first call, to learn the id that the
// gateway gives this client (the DSId header of the acknowledgement).
struct CommandMessage : MessageBase
{
    static constexpr char16_t Alias[] = u"flex.messaging.messages.CommandMessage";
    static constexpr int ClientPingOperation = 5;

    int operation = ClientPingOperation;
    QString correlationId;
    model::Value body = model::Value::object();

    // The ping as a client sends it before it has an id: headers DSId "nil" and DSMessagingVersion 1.
    [[nodiscard]] static CommandMessage clientPing(QString messageId);

    [[nodiscard]] model::Value toValue() const;
    [[nodiscard]] static Result<CommandMessage> fromValue(const model::Value& value);
};

} // namespace platform::remoting
