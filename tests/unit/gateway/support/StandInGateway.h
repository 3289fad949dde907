#pragma once

#include <memory>

#include <QString>
#include <QTemporaryDir>

#include "GatewayServer.h"

namespace gateway::testing {

// A stand-in gateway for one test: a fresh store in a temporary folder, the test certificate,
// the build's sign-in passphrase, an ephemeral port on 127.0.0.1. While it lives, the app's
// proxies point at it (Trunel::ENDPOINT) and every HTTPS channel trusts the test CA.
class StandInGateway final
{
public:
    explicit StandInGateway(GatewayServer::Config overrides = {});
    ~StandInGateway();
    StandInGateway(const StandInGateway&) = delete;
    StandInGateway& operator=(const StandInGateway&) = delete;

    [[nodiscard]] bool started() const { return m_error.isEmpty(); }
    [[nodiscard]] const QString& error() const { return m_error; }
    [[nodiscard]] GatewayServer& server() { return *m_server; }
    [[nodiscard]] QString dbFile() const { return m_dir.filePath(QStringLiteral("gateway.sqlite")); }

    // Password hashing is deliberately slow; the tests use fewer rounds of the same function.
    static constexpr int kTestPasswordIterations = 1000;
    // The tests read back what a client sent; the gateway keeps the latest calls for them.
    static constexpr std::size_t kRecordedCallsKept = 256;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<GatewayServer> m_server;
    QString m_error;
    QString m_savedEndpoint;
};

} // namespace gateway::testing
