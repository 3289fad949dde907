#include "platform/net/TrustStore.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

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

std::shared_ptr<X509> toX509(const QSslCertificate& certificate)
{
    const QByteArray der = certificate.toDer();
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    return std::shared_ptr<X509>(d2i_X509(nullptr, &bytes, der.size()), X509_free);
}

std::vector<std::shared_ptr<X509>> toX509(const QList<QSslCertificate>& certificates)
{
    std::vector<std::shared_ptr<X509>> decoded;
    decoded.reserve(static_cast<std::size_t>(certificates.size()));
    for (const QSslCertificate& certificate : certificates) {
        if (auto x509 = toX509(certificate))
            decoded.push_back(std::move(x509));
    }
    return decoded;
}

// Settings beyond these stay OpenSSL's (and the machine's policy): versions from TLS 1.2, groups,
// ciphers and extensions as any OpenSSL client offers them.
std::shared_ptr<SSL_CTX> buildClientContext(
    const std::vector<std::shared_ptr<X509>>& system, const std::vector<std::shared_ptr<X509>>& installation)
{
    std::shared_ptr<SSL_CTX> context(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    if (!context) {
        qCWarning(lcRemoting) << "no TLS client context could be made";
        return nullptr;
    }
    SSL_CTX* ctx = context.get();
    // Never below TLS 1.2, and never below what the machine's policy asks for.
    const long minimum = SSL_CTX_get_min_proto_version(ctx);
    if (minimum == 0 || minimum < TLS1_2_VERSION)
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // The usual workarounds, without connecting to a server that lacks secure renegotiation.
    SSL_CTX_set_options(ctx, SSL_OP_ALL | SSL_OP_NO_COMPRESSION);
    SSL_CTX_clear_options(ctx, SSL_OP_LEGACY_SERVER_CONNECT);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    // Nothing is resumed: every connection verifies its peer's chain.
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
    X509_STORE* store = SSL_CTX_get_cert_store(ctx);
    for (const auto* set : {&system, &installation}) {
        for (const auto& certificate : *set)
            X509_STORE_add_cert(store, certificate.get()); // a CA listed twice is no error
    }
    return context;
}

} // namespace

TrustStore::TrustStore()
{
    // OpenSSL frees its state at exit; initialised first, it does so only after this store has
    // freed its context and certificates.
    OPENSSL_init_ssl(0, nullptr);
}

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
    m_systemX509.clear();
    m_configuration.reset();
    m_context.reset();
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
        std::vector<std::shared_ptr<X509>> systemX509 = toX509(system);
        lock.lock();
        if (generation != m_generation)
            continue;
        if (system.isEmpty())
            qCWarning(lcRemoting).noquote()
                << "no system CA certificate could be read" << (source.isEmpty() ? QString() : u"from "_s + source);
        m_system = std::move(system);
        m_systemX509 = std::move(systemX509);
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
    m_configuration.reset();
    m_context.reset();
    if (!m_loaded)
        return;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setCaCertificates(m_system + m_installation);
    m_configuration = std::move(configuration);
    // Connections hold the context they started with: a new set applies to the next ones.
    m_context = buildClientContext(m_systemX509, toX509(m_installation));
}

QSslConfiguration TrustStore::configuration()
{
    std::unique_lock lock(m_mutex);
    ensureLoadedLocked(lock);
    return *m_configuration;
}

std::shared_ptr<SSL_CTX> TrustStore::clientContext()
{
    std::unique_lock lock(m_mutex);
    ensureLoadedLocked(lock);
    return m_context;
}

} // namespace platform::net
