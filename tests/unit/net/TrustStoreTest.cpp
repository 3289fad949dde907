/*
 * Checks which CA certificates the process-wide trust store trusts, when it reports itself loaded,
 * and how its OpenSSL contexts follow a change of the set. Each test first points the singleton at
 * a system store of its own, then adds or clears installation CAs and reads the result back
 * through the Qt configuration or the shared client context. Replacing the system store has to
 * come first, because it also puts the store back into its unloaded state.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "platform/net/TrustStore.h"
#include "support/TemporarySystemCas.h"
#include "support/TestHttpsServer.h"

using platform::net::TrustStore;
using namespace Qt::StringLiterals;

namespace {

QList<QSslCertificate> otherCa()
{
    return TemporarySystemCas::otherCa();
}

class TrustStoreTest : public ::testing::Test
{
protected:
    // A failed ASSERT here leaves only this helper, not the calling test, which then runs on with
    // whatever system store is in place.
    void useSystemSet(const QList<QSslCertificate>& cas) { ASSERT_TRUE(m_systemCas.use(cas)); }

    TemporarySystemCas m_systemCas;
    QTemporaryDir m_dir;
};

TEST_F(TrustStoreTest, TrustsTheSystemSetAndTheInstallationsOwnCas)
{
    useSystemSet(otherCa());
    TrustStore& store = TrustStore::instance();
    EXPECT_FALSE(store.isLoaded()) << "a new system store is read anew";
    // Called twice on purpose: the second preload must neither fail nor add the system
    // certificates again, which the exact list comparison below would show.
    store.preload();
    store.preload();
    ASSERT_TRUE(store.addCaCertificatesFromFile(u"/nonexistent/ca.pem"_s).has_value());
    ASSERT_FALSE(store.addCaCertificatesFromFile(TestHttpsServer::caFile()));

    const QSslConfiguration configuration = store.configuration();
    EXPECT_TRUE(store.isLoaded());
    // QList equality depends on order, so this also pins the system CAs ahead of the
    // installation's own.
    EXPECT_EQ(configuration.caCertificates(), otherCa() + TestHttpsServer::caCertificates());
    EXPECT_EQ(configuration.peerVerifyMode(), QSslSocket::VerifyPeer);
    EXPECT_EQ(store.installationCaCertificates(), TestHttpsServer::caCertificates());

    store.clearInstallationCaCertificates();
    EXPECT_EQ(store.configuration().caCertificates(), otherCa());
}

TEST_F(TrustStoreTest, WhenLoadedRunsOnceOnTheEventLoopAndNotForAContextThatWent)
{
    useSystemSet(otherCa());
    TrustStore& store = TrustStore::instance();
    int calls = 0;
    QObject context;
    auto gone = std::make_unique<QObject>();
    store.whenLoaded(&context, [&] { ++calls; });
    store.whenLoaded(gone.get(), [&] { calls += 100; });
    // Destroyed before the event loop has run. If its callback still came, the 100 it adds would
    // make the final count differ from 1.
    gone.reset();
    EXPECT_EQ(calls, 0) << "never from inside the call";
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 10'000));
    // Keeps the event loop running a little longer, so that a wrong second call has time to show.
    QTest::qWait(20);
    EXPECT_EQ(calls, 1);

    // Once loaded, the answer still comes later, never from inside the call.
    store.whenLoaded(&context, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 2; }, 10'000));
}

// Every connection shares one OpenSSL context per trusted set, holding exactly that set: a change
// of the installation's CAs makes a new one for the connections opened afterwards.
TEST_F(TrustStoreTest, SharesOneClientContextPerTrustedSet)
{
    useSystemSet(otherCa());
    TrustStore& store = TrustStore::instance();
    const auto trusted = [](const std::shared_ptr<SSL_CTX>& context) {
        // Counts the entries of the context's certificate store; no CRLs are added here, so the
        // number is that of the trusted CAs.
        return sk_X509_OBJECT_num(X509_STORE_get0_objects(SSL_CTX_get_cert_store(context.get())));
    };
    const std::shared_ptr<SSL_CTX> first = store.clientContext();
    ASSERT_TRUE(first);
    EXPECT_EQ(store.clientContext(), first);
    EXPECT_EQ(trusted(first), 1);
    EXPECT_EQ(SSL_CTX_get_verify_mode(first.get()), SSL_VERIFY_PEER);
    EXPECT_GE(SSL_CTX_get_min_proto_version(first.get()), TLS1_2_VERSION);

    store.addCaCertificates(TestHttpsServer::caCertificates());
    const std::shared_ptr<SSL_CTX> second = store.clientContext();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(trusted(second), 2);
    EXPECT_EQ(trusted(first), 1) << "a context in use keeps its set";

    store.clearInstallationCaCertificates();
    EXPECT_EQ(trusted(store.clientContext()), 1);
}

TEST_F(TrustStoreTest, AnUnreadableSystemStoreTrustsOnlyTheInstallationsCas)
{
    TrustStore::instance().setSystemStore(m_dir.filePath(u"missing.pem"_s));
    TrustStore::instance().addCaCertificates(TestHttpsServer::caCertificates());
    EXPECT_EQ(TrustStore::instance().configuration().caCertificates(), TestHttpsServer::caCertificates());
}

} // namespace
