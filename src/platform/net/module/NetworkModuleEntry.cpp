// The network module's entry: the one symbol it exports.

#include <string_view>

#include <QtGlobal>

#include "platform/net/NetworkBackend.h"
#include "platform/net/module/QtNetworkBackend.h"

static_assert(std::string_view(platform::net::networkBackendEntryName) == "ovrana_network_backend");

extern "C" Q_DECL_EXPORT platform::net::NetworkBackend* ovrana_network_backend(int version)
{
    return version == platform::net::networkBackendVersion ? &platform::net::qtNetworkBackend() : nullptr;
}
