/*
 * Gives a remoting client the settings the service proxies share; the built-in endpoint is a
 * starting value that Cheques and CuentaDeposito replace in preInitializeService.
 */
#include "services/ProxySetup.h"

#include "platform/remoting/StandardResultConverter.h"

namespace services {

void setUpProxyClient(platform::remoting::RemotingClient& client, const QString& service,
    std::vector<platform::remoting::Operation> operations)
{
    client.setOperations(std::move(operations));
    client.setResultConverter(&platform::remoting::StandardResultConverter::convert);
    client.setSource(service);
    client.setEndpoint(QString::fromUtf16(kBuiltInEndpoint));
}

} // namespace services
