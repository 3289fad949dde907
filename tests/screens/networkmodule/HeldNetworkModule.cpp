// A network module whose trust store is not ready until the test says so: the real backend, with its
// load held on the loader's thread until ovrana_test_release_network() is called.

#include <condition_variable>
#include <mutex>

#include <QtGlobal>

#include "platform/net/NetworkBackend.h"
#include "platform/net/module/QtNetworkBackend.h"

namespace {

using namespace platform::net;

// Only the trust-store load differs from the real backend; the other calls pass straight through,
// so once released the module behaves as the real one does.
class HeldBackend final : public NetworkBackend
{
public:
    std::unique_ptr<HttpPoster> newPoster(const QUrl& endpoint, const QByteArray& contentType) override
    {
        return real().newPoster(endpoint, contentType);
    }
    std::unique_ptr<UrlProbe> newUrlProbe(const QUrl& url, std::chrono::milliseconds timeout) override
    {
        return real().newUrlProbe(url, timeout);
    }
    std::optional<QString> addInstallationCaFile(const QString& path) override
    {
        return real().addInstallationCaFile(path);
    }
    void clearInstallationCas() override { real().clearInstallationCas(); }
    void setSystemCaFile(const QString& path) override { real().setSystemCaFile(path); }
    void loadTrustStore() override
    {
        {
            std::unique_lock lock(m_mutex);
            // The predicate makes a release that came before the load count as well, and as
            // m_release is never set back, later loads do not wait.
            m_released.wait(lock, [this] { return m_release; });
        }
        real().loadTrustStore();
    }

    void release()
    {
        {
            // Setting the flag under the mutex keeps the waiting thread from missing it between
            // its check and its sleep.
            const std::lock_guard lock(m_mutex);
            m_release = true;
        }
        m_released.notify_all();
    }

private:
    static NetworkBackend& real() { return qtNetworkBackend(); }

    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_release = false;
};

HeldBackend& held()
{
    // Both exported functions reach this one instance, so a release frees the very backend that
    // was handed out.
    static HeldBackend backend;
    return backend;
}

} // namespace

extern "C" Q_DECL_EXPORT NetworkBackend* ovrana_network_backend(int version)
{
    // A caller built for another interface version gets null, not an object whose virtual
    // functions may not match.
    return version == networkBackendVersion ? &held() : nullptr;
}

extern "C" Q_DECL_EXPORT void ovrana_test_release_network()
{
    held().release();
}
