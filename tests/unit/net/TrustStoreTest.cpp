#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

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

QList<QSslCertificate> serverChain()
{
    return QSslCertificate::fromPath(TestHttpsServer::certificateFile());
}

class TrustStoreTest : public ::testing::Test
{
protected:
    void useSystemSet(const QList<QSslCertificate>& cas) { ASSERT_TRUE(m_systemCas.use(cas)); }

    TemporarySystemCas m_systemCas;
    QTemporaryDir m_dir;
};

TEST_F(TrustStoreTest, TrustsTheSystemSetAndTheInstallationsOwnCas)
{
    useSystemSet(otherCa());
    TrustStore& store = TrustStore::instance();
    EXPECT_FALSE(store.isLoaded()) << "a new system store is read anew";
    store.preload();
    store.preload();
    ASSERT_TRUE(store.addCaCertificatesFromFile(u"/nonexistent/ca.pem"_s).has_value());
    ASSERT_FALSE(store.addCaCertificatesFromFile(TestHttpsServer::caFile()));

    const QSslConfiguration configuration = store.configuration();
    EXPECT_TRUE(store.isLoaded());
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
    gone.reset();
    EXPECT_EQ(calls, 0) << "never from inside the call";
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 10'000));
    QTest::qWait(20);
    EXPECT_EQ(calls, 1);

    // Once loaded, the answer still comes later, never from inside the call.
    store.whenLoaded(&context, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 2; }, 10'000));
}

// A peer verified against the whole set is trusted through its anchor alone afterwards; a refusal
// puts it back on the whole set, and a chain that names no CA of the set narrows nothing.
TEST_F(TrustStoreTest, NarrowsAPeerToTheCaThatAnchoredItsChain)
{
    useSystemSet(otherCa() + TestHttpsServer::caCertificates());
    TrustStore& store = TrustStore::instance();
    const QString peer = u"127.0.0.1:4443"_s;
    bool narrowed = true;
    EXPECT_EQ(store.configurationFor(peer, &narrowed).caCertificates().size(), 2);
    EXPECT_FALSE(narrowed);

    store.verified(peer, serverChain());
    EXPECT_EQ(store.configurationFor(peer, &narrowed).caCertificates(), TestHttpsServer::caCertificates());
    EXPECT_TRUE(narrowed);
    EXPECT_EQ(store.configurationFor(u"127.0.0.1:4444"_s, &narrowed).caCertificates().size(), 2) << "per peer";
    EXPECT_FALSE(narrowed);

    store.refused(peer);
    EXPECT_EQ(store.configurationFor(peer, &narrowed).caCertificates().size(), 2);
    EXPECT_FALSE(narrowed);

    store.verified(peer, otherCa()); // a peer that sends a CA of the set as its top certificate
    EXPECT_EQ(store.configurationFor(peer, &narrowed).caCertificates(), otherCa());

    // A change of the trusted set forgets what was learnt.
    store.refused(peer);
    store.verified(peer, serverChain());
    store.addCaCertificates(otherCa());
    EXPECT_EQ(store.configurationFor(peer, &narrowed).caCertificates().size(), 3);
    EXPECT_FALSE(narrowed);
}

TEST_F(TrustStoreTest, AnUnreadableSystemStoreTrustsOnlyTheInstallationsCas)
{
    TrustStore::instance().setSystemStore(m_dir.filePath(u"missing.pem"_s));
    TrustStore::instance().addCaCertificates(TestHttpsServer::caCertificates());
    EXPECT_EQ(TrustStore::instance().configuration().caCertificates(), TestHttpsServer::caCertificates());
}

} // namespace
