#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

struct ssl_ctx_st;
struct x509_st;

namespace platform::net {

// The certificate authorities that every TLS client of the process trusts: the system's plus the
// installation's own (the demo and the tests trust the stand-in gateway through one). Reading the
// system store takes over a hundred milliseconds, so preload() does it on a worker thread, and what
// the clients share is built there once: the Qt configuration of the reachability probe, and the
// OpenSSL client context of the channel's connections (one per set of CAs, shared by every
// connection; Qt would copy the whole CA list into a fresh context for each of them).
class TrustStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrustStore)

public:
    static TrustStore& instance();

    // The installation's own CAs, normally set once before the first connection; a later change
    // applies to connections opened afterwards.
    void addCaCertificates(const QList<QSslCertificate>& certificates);
    // Reads PEM certificates from a file; answers an error text when none can be read.
    [[nodiscard]] std::optional<QString> addCaCertificatesFromFile(const QString& path);
    void clearInstallationCaCertificates();
    [[nodiscard]] QList<QSslCertificate> installationCaCertificates() const;

    // Reads the system CAs from this PEM file instead of the system's store; empty for the system's.
    // Qt reads no CA environment, so this is how a test trusts a "system" CA without touching the machine.
    void setSystemStore(const QString& pemFile);

    // Starts reading the system CAs and building the shared configuration off the calling thread.
    // Idempotent; a no-op once loaded.
    void preload();
    [[nodiscard]] bool isLoaded() const;
    // A load started by preload() is still running.
    [[nodiscard]] bool isLoading() const;
    // Runs `ready` on the context's thread once the store is loaded (at the next turn of its event
    // loop when it already is), starting the load when nothing did. Nothing runs once the context is gone.
    void whenLoaded(QObject* context, std::function<void()> ready);

    // The TLS client configuration with peer verification against the whole set. Waits only while a
    // load is running; loads on the calling thread when none was started.
    [[nodiscard]] QSslConfiguration configuration();
    // The OpenSSL client context that verifies peers against the whole set (SSL_VERIFY_PEER, TLS 1.2
    // at least, OpenSSL's defaults otherwise), the same for every caller until the set changes. Null
    // when OpenSSL could not build one. Waits and loads as configuration() does.
    [[nodiscard]] std::shared_ptr<ssl_ctx_st> clientContext();

signals:
    // From the loading thread; connect with a queued connection.
    void loaded(QPrivateSignal);

private:
    TrustStore();
    ~TrustStore() override;

    // Reads the system set until what it is read from stops changing; the lock is released meanwhile.
    void loadLocked(std::unique_lock<std::mutex>& lock);
    void ensureLoadedLocked(std::unique_lock<std::mutex>& lock);
    void rebuildLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_loadEnded;
    QString m_systemStore;
    quint64 m_generation = 0; // changes whenever what the system set is read from changes
    bool m_loading = false;
    bool m_loaded = false;
    QList<QSslCertificate> m_system;
    QList<QSslCertificate> m_installation;
    std::optional<QSslConfiguration> m_configuration;
    // The system set decoded for OpenSSL once per load, so that a change of the installation's CAs
    // does not decode it again.
    std::vector<std::shared_ptr<x509_st>> m_systemX509;
    std::shared_ptr<ssl_ctx_st> m_context;
    std::thread m_loader;
};

} // namespace platform::net
