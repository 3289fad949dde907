#pragma once

#include "platform/net/NetworkModule.h"
#include "platform/net/module/QtNetworkBackend.h"

// The network code linked into the test itself takes the module's place, so that what the test does
// to the trust store (platform::net::TrustStore) is what the channels and monitors see. The tests of
// the screens and the whole app load the real module instead.
inline void useInProcessNetwork()
{
    (void)platform::net::NetworkModule::setBackend(&platform::net::qtNetworkBackend());
}
