#include "platform/net/TrustStore.h"

#include "platform/Logging.h"

using namespace Qt::StringLiterals;

namespace platform::net {

namespace {

QList<QSslCertificate> readSystemStore(const QString& pemFile)
{
    if (pemFile.isEmpty())
        return QSslConfiguration::systemCaCertificates();
    return QSslCertificate::fromPath(pemFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
}

// Whether `ca`'s subject is `cert`'s issuer. Only used to narrow trust: a wrong guess costs a second
// handshake, never a certificate accepted that the whole set would refuse.
bool namesIssuer(const QSslCertificate& ca, const QSslCertificate& cert)
{
    const QList<QByteArray> attributes = cert.issuerInfoAttributes();
    if (attributes.isEmpty() || attributes != ca.subjectInfoAttributes())
        return false;
    for (const QByteArray& attribute : attributes) {
        if (cert.issuerInfo(attribute) != ca.subjectInfo(attribute))
            return false;
    }
    return true;
}

} // namespace

TrustStore::TrustStore() = default;

TrustStore::~TrustStore()
{
    if (m_loader.joinable())
        m_loader.join();
}

TrustStore& TrustStore::instance()
{
    static TrustStore store;
    return store;
}

void TrustStore::addCaCertificates(const QList<QSslCertificate>& certificates)
{
    const std::lock_guard lock(m_mutex);
    m_installation += certificates;
    rebuildLocked();
}

std::optional<QString> TrustStore::addCaCertificatesFromFile(const QString& path)
{
    const auto certificates = QSslCertificate::fromPath(path, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    if (certificates.isEmpty())
        return u"no certificate could be read from %1"_s.arg(path);
    addCaCertificates(certificates);
    return std::nullopt;
}

void TrustStore::clearInstallationCaCertificates()
{
    const std::lock_guard lock(m_mutex);
    m_installation.clear();
    rebuildLocked();
}

QList<QSslCertificate> TrustStore::installationCaCertificates() const
{
    const std::lock_guard lock(m_mutex);
    return m_installation;
}

void TrustStore::setSystemStore(const QString& pemFile)
{
    const std::lock_guard lock(m_mutex);
    if (pemFile == m_systemStore)
        return;
    m_systemStore = pemFile;
    ++m_generation;
    m_loaded = false;
    m_system.clear();
    m_configuration.reset();
    m_narrowed.clear();
}

bool TrustStore::isLoaded() const
{
    const std::lock_guard lock(m_mutex);
    return m_loaded;
}

bool TrustStore::isLoading() const
{
    const std::lock_guard lock(m_mutex);
    return m_loading;
}

void TrustStore::preload()
{
    std::thread previous;
    {
        const std::lock_guard lock(m_mutex);
        if (m_loaded || m_loading)
            return;
        m_loading = true;
        previous = std::move(m_loader);
    }
    if (previous.joinable())
        previous.join(); // ended with its load, or about to
    // A thread of its own that ends with the load: a pool's would linger idle to the end of the process.
    std::thread loader([this] {
        {
            std::unique_lock lock(m_mutex);
            loadLocked(lock);
        }
        emit loaded(QPrivateSignal());
    });
    const std::lock_guard lock(m_mutex);
    m_loader = std::move(loader);
}

void TrustStore::whenLoaded(QObject* context, std::function<void()> ready)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_loaded) {
            // Connected before the loading thread can see the store loaded, so the signal cannot be missed.
            connect(this, &TrustStore::loaded, context, std::move(ready),
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        } else {
            QMetaObject::invokeMethod(context, std::move(ready), Qt::QueuedConnection);
            return;
        }
    }
    preload();
}

// Called with m_loading set by the caller.
void TrustStore::loadLocked(std::unique_lock<std::mutex>& lock)
{
    for (;;) {
        const quint64 generation = m_generation;
        const QString source = m_systemStore;
        lock.unlock();
        QList<QSslCertificate> system = readSystemStore(source);
        lock.lock();
        if (generation != m_generation)
            continue;
        if (system.isEmpty())
            qCWarning(lcRemoting).noquote()
                << "no system CA certificate could be read" << (source.isEmpty() ? QString() : u"from "_s + source);
        m_system = std::move(system);
        m_loaded = true;
        rebuildLocked();
        break;
    }
    m_loading = false;
    m_loadEnded.notify_all();
}

void TrustStore::ensureLoadedLocked(std::unique_lock<std::mutex>& lock)
{
    m_loadEnded.wait(lock, [this] { return !m_loading; });
    if (m_loaded)
        return;
    m_loading = true;
    loadLocked(lock);
    lock.unlock();
    emit loaded(QPrivateSignal());
    lock.lock();
}

void TrustStore::rebuildLocked()
{
    m_narrowed.clear();
    m_configuration.reset();
    if (!m_loaded)
        return;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setCaCertificates(m_system + m_installation);
    m_configuration = std::move(configuration);
}

QSslConfiguration TrustStore::configuration()
{
    std::unique_lock lock(m_mutex);
    ensureLoadedLocked(lock);
    return *m_configuration;
}

QSslConfiguration TrustStore::configurationFor(const QString& peer, bool* narrowed)
{
    std::unique_lock lock(m_mutex);
    ensureLoadedLocked(lock);
    const auto found = m_narrowed.find(peer);
    if (narrowed)
        *narrowed = found != m_narrowed.end();
    return found != m_narrowed.end() ? found->second : *m_configuration;
}

void TrustStore::verified(const QString& peer, const QList<QSslCertificate>& chain)
{
    if (chain.isEmpty())
        return;
    const std::lock_guard lock(m_mutex);
    if (!m_configuration || m_narrowed.contains(peer))
        return;
    const QSslCertificate& top = chain.constLast();
    QList<QSslCertificate> anchors;
    for (const QList<QSslCertificate>* set : {&m_system, &m_installation}) {
        for (const QSslCertificate& ca : *set) {
            if (ca == top || namesIssuer(ca, top))
                anchors.push_back(ca);
        }
    }
    if (anchors.isEmpty())
        return;
    QSslConfiguration configuration = *m_configuration;
    configuration.setCaCertificates(anchors);
    m_narrowed.emplace(peer, std::move(configuration));
}

void TrustStore::refused(const QString& peer)
{
    const std::lock_guard lock(m_mutex);
    m_narrowed.erase(peer);
}

} // namespace platform::net
