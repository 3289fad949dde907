/*
 * Connects the backend interface to the classes beside it. Posters and probes are made anew for
 * each call and belong to the caller, while the CA calls all act on the one TrustStore of the
 * process.
 */
#include "platform/net/module/QtNetworkBackend.h"

#include "platform/net/TrustStore.h"
#include "platform/net/module/ConnectionPool.h"
#include "platform/net/module/HeadRequestProbe.h"

namespace platform::net {

namespace {

class QtNetwork final : public NetworkBackend
{
public:
    std::unique_ptr<HttpPoster> newPoster(const QUrl& endpoint, const QByteArray& contentType) override
    {
        return std::make_unique<ConnectionPool>(endpoint, contentType);
    }

    std::unique_ptr<UrlProbe> newUrlProbe(const QUrl& url, std::chrono::milliseconds timeout) override
    {
        return std::make_unique<HeadRequestProbe>(url, timeout);
    }

    std::optional<QString> addInstallationCaFile(const QString& path) override
    {
        return TrustStore::instance().addCaCertificatesFromFile(path);
    }

    void clearInstallationCas() override { TrustStore::instance().clearInstallationCaCertificates(); }
    void setSystemCaFile(const QString& path) override { TrustStore::instance().setSystemStore(path); }
    // The configuration itself is dropped: asking for it blocks until the system CAs are read, on
    // this thread when no load is running.
    void loadTrustStore() override { (void)TrustStore::instance().configuration(); }
};

} // namespace

NetworkBackend& qtNetworkBackend()
{
    static QtNetwork backend;
    return backend;
}

} // namespace platform::net
