#pragma once

#include <functional>
#include <variant>

#include "platform/remoting/AcknowledgeMessage.h"
#include "platform/remoting/Fault.h"
#include "platform/remoting/RemotingMessage.h"

namespace platform::remoting {

// The transport of remoting messages to one endpoint. A channel answers every call exactly once,
// always later on the calling (UI) thread, never from inside call(); it fills in the headers that
// belong to the channel (endpoint name, the id the gateway gave) itself.
class Channel
{
public:
    using Outcome = std::variant<AcknowledgeMessage, Fault>;
    using Done = std::function<void(Outcome)>;

    virtual ~Channel() = default;
    virtual void call(RemotingMessage message, Done done) = 0;
};

} // namespace platform::remoting
