/*
 * Starts a gateway server inside the test process, filling in settings the test left unset, and
 * points the app at it once the server runs. The old endpoint is saved at construction, so
 * overlapping instances must be destroyed in reverse order.
 */
#include "StandInGateway.h"

#include "TestCertificates.h"
#include "Trunel.h"
#include "platform/net/NetworkModule.h"

namespace gateway::testing {

StandInGateway::StandInGateway(GatewayServer::Config overrides)
    : m_server(std::make_unique<GatewayServer>())
    , m_savedEndpoint(Trunel::ENDPOINT)
{
    GatewayServer::Config config = std::move(overrides);
    config.certFile = TestCertificates::certFile();
    config.keyFile = TestCertificates::keyFile();
    if (config.dbFile.isEmpty())
        config.dbFile = dbFile();
    if (config.passphrase.isEmpty())
        config.passphrase = Trunel::FRASE_CLAVE;
    // A test that asks for exactly the default gets the 1000 rounds too.
    if (config.passwordIterations == PasswordHash::kDefaultIterations)
        config.passwordIterations = kTestPasswordIterations;
    if (config.recordedCallsKept == 0)
        config.recordedCallsKept = kRecordedCallsKept;
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // When the start fails, the constructor leaves the endpoint and the trusted CAs as they were.
    if (auto error = m_server->start(std::move(config))) {
        m_error = *error;
        return;
    }
    Trunel::ENDPOINT = m_server->url().toString();
    platform::net::NetworkModule::clearInstallationCas();
    platform::net::NetworkModule::addInstallationCaFile(TestCertificates::caFile());
}

StandInGateway::~StandInGateway()
{
    Trunel::ENDPOINT = m_savedEndpoint;
    platform::net::NetworkModule::clearInstallationCas();
}

} // namespace gateway::testing
