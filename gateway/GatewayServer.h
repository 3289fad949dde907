#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QUrl>

#include "GatewayOperations.h"
#include "GatewayStore.h"
#include "HttpsServer.h"
#include "OperationScript.h"
#include "RemoteCall.h"

namespace gateway {

class AmfEndpoint;

// The stand-in for the bank's gateway: the five remoting services over HTTPS on 127.0.0.1 at
// /Kestra/gateway.php, kept in a SQLite store. The scripting members are for the tests that start
// a server in their own process; no request can reach them.
class GatewayServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GatewayServer)

public:
    static constexpr const char* kPath = "/Kestra/gateway.php";

    struct Config
    {
        QString certFile;
        QString keyFile;
        QString dbFile;
        QString passphrase; // shared with the app for the sign-in credentials
        quint16 port = 0; // 0: any free port
        qsizetype maxRequestBytes = 8 * 1024 * 1024;
        qsizetype maxPictureBytes = 2 * 1024 * 1024;
        int passwordIterations = PasswordHash::kDefaultIterations;
        qint64 sessionTtlMs = 30 * 60 * 1000;
        std::function<qint64()> clock; // ms since the epoch; the system clock when empty
        int handshakeTimeoutMs = 5'000;
        int requestTimeoutMs = 30'000; // for one request to arrive whole
        int idleTimeoutMs = 60'000; // between requests on a kept-alive connection
        int maxConnections = 128;
        qsizetype maxHeldRequestBytes = 128 * 1024 * 1024; // of all requests arriving at once
        int maxSignInsInFlight = 64;
        // How many of the latest remoting calls receivedCalls() keeps; none (0) unless a test asks.
        std::size_t recordedCallsKept = 0;
    };

    explicit GatewayServer(QObject* parent = nullptr);
    ~GatewayServer() override;

    // Opens the store, loads the certificate and listens. The error text when any of it fails.
    std::optional<QString> start(Config config);

    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QUrl url() const; // https://127.0.0.1:<port>/Kestra/gateway.php
    [[nodiscard]] GatewayStore& store() { return m_store; }
    [[nodiscard]] int openConnections() const;

    // Scripting for tests, before or after start(): what one named operation answers, a fault it
    // raises, a delay before its reply. Kept until clearScripts().
    void scriptReply(const QString& operation, platform::model::Value reply);
    void scriptCode(const QString& operation, int codigo, const QString& detalle);
    void scriptFault(const QString& operation, const QString& faultCode, const QString& faultString);
    void scriptDelay(const QString& operation, int delayMs);
    void clearScripts();

    // The bank closes a deposit: a later header update then opens a new deposit and names it.
    bool closeDeposit(qint64 nuSeqDepost) { return m_store.closeDeposit(nuSeqDepost); }

    // The latest remoting requests received, in order of arrival, when the config keeps them.
    [[nodiscard]] const std::deque<RemoteCall>& receivedCalls() const { return m_calls; }
    void clearReceivedCalls() { m_calls.clear(); }

private:
    static bool isAmf(const HttpRequest& request);
    void handle(const HttpRequest& request, const HttpConnection::Respond& respond);

    Config m_config;
    GatewayStore m_store;
    std::unique_ptr<GatewayOperations> m_operations;
    std::unique_ptr<AmfEndpoint> m_endpoint;
    std::unique_ptr<HttpsServer> m_https;
    std::deque<RemoteCall> m_calls;
};

} // namespace gateway
