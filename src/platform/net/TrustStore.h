#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

namespace platform::net {

// The certificate authorities that every TLS client of the process trusts: the system's plus the
// installation's own (the demo and the tests trust the stand-in gateway through one). Reading the
// system store takes over a hundred milliseconds, so preload() does it on a worker thread, and the
// configuration the connections share is built there once.
//
// Qt copies a configuration's whole CA list into every new TLS context, which costs more than the
// rest of a loopback handshake. Once a peer's chain has been verified against the whole set, its
// next connections trust only the authorities that anchored it; a peer whose certificate no longer
// chains to them is tried again with the whole set before anything is sent. Trust is only ever
// narrowed that way, never widened.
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
    // The configuration for a connection to `peer` (host and port): narrowed to the authorities
    // that anchored the peer's last verified chain, when there was one.
    [[nodiscard]] QSslConfiguration configurationFor(const QString& peer, bool* narrowed = nullptr);
    // The peer's chain (leaf first, as it was sent) passed verification with the whole set.
    void verified(const QString& peer, const QList<QSslCertificate>& chain);
    // A narrowed handshake with the peer was refused: its next one uses the whole set.
    void refused(const QString& peer);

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
    std::map<QString, QSslConfiguration> m_narrowed;
    std::thread m_loader;
};

} // namespace platform::net
