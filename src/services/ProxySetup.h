#pragma once

#include <vector>

#include <QString>

#include "platform/remoting/Operation.h"
#include "platform/remoting/RemotingClient.h"

namespace services {

// Where a service proxy points before its public class sets the gateway URL setting: plain HTTP on
// the device's own loopback host. No proxy the app creates keeps it.
inline constexpr char16_t kBuiltInEndpoint[] = u"http://localhost/Trunel/gateway.php";

// The client set-up every proxy shares, in this order: the operations map (in the service's
// order), the standard result converter, the service name as source, the built-in endpoint.
void setUpProxyClient(platform::remoting::RemotingClient& client, const QString& service,
    std::vector<platform::remoting::Operation> operations);

} // namespace services
