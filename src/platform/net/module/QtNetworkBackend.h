#pragma once

#include "platform/net/NetworkBackend.h"

namespace platform::net {

// The network backend on Qt Network: what the network module exports, and what the tests that drive
// the network code itself hand to NetworkModule::setBackend().
NetworkBackend& qtNetworkBackend();

} // namespace platform::net
