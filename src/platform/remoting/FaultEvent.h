#pragma once

#include <memory>

#include "platform/remoting/Fault.h"

namespace platform::remoting {

class AsyncToken;

// The failure of one call.
struct FaultEvent
{
    Fault fault;
    std::shared_ptr<AsyncToken> token;
};

} // namespace platform::remoting
