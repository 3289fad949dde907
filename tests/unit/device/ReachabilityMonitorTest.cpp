/*
 * Checks when a monitor calls an address reachable, and that it reports changes only. UrlMonitor
 * is run against a local HTTPS server whose answers the fixture's fields control, with trust taken
 * from a temporary system set and from the shared TrustStore. A QSignalSpy on status collects the
 * reports, which reports() turns into plain booleans to compare. Requests and reports come from
 * the event loop, so tests must wait after start() before they look at results.
 */
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/device/Devices.h"
#include "platform/device/ReachabilityMonitor.h"
#include "platform/net/TrustStore.h"
#include "support/InProcessNetwork.h"
#include "support/TemporarySystemCas.h"
#include "support/TestHttpsServer.h"

using platform::device::ReachabilityMonitor;
using platform::device::ScriptedReachabilityMonitor;
using platform::device::UrlMonitor;
using platform::net::TrustStore;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Takes the first argument of each recorded signal, in the order of emission, so a test can
// compare the whole history at once.
std::vector<bool> reports(const QSignalSpy& spy)
{
    std::vector<bool> found;
    for (const QList<QVariant>& args : spy)
        found.push_back(args.at(0).toBool());
    return found;
}

class UrlMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The network, the system set and the listening server must be in place before a test
        // makes its monitor. A fatal failure here keeps the test body from running.
        useInProcessNetwork();
        // The machine's own store is never read: the "system" set is the one each test writes.
        useSystemSet({});
        ASSERT_TRUE(m_server.listen());
        // The handler reads the fields anew for each request, so a test can change the answer
        // while a monitor is running.
        m_server.setHandler([this](const TestHttpsServer::Request&) {
            TestHttpsServer::Response response;
            response.status = m_status;
            response.close = m_down;
            response.contentType = "text/plain";
            response.body = m_body;
            return response;
        });
    }
    // A void function, as ASSERT_TRUE returns from it without a value.
    void useSystemSet(const QList<QSslCertificate>& cas) { ASSERT_TRUE(m_systemCas.use(cas)); }

    // Until the monitor has asked this many times in all.
    bool waitForRequests(std::size_t count)
    {
        // The server's list grows through the whole test, so the count includes earlier requests.
        // At least is enough, since the monitor goes on asking while the loop runs.
        return QTest::qWaitFor([&] { return m_server.requests().size() >= count; }, 10'000);
    }

    TemporarySystemCas m_systemCas;
    TestHttpsServer m_server;
    int m_status = 200;
    bool m_down = false;
    QByteArray m_body;
};

TEST_F(UrlMonitorTest, AnyHttpAnswerOverATrustedCertificateIsReachable)
{
    // The store is a single shared instance, so the test CA must be added before the monitor makes
    // its first connection.
    TrustStore::instance().addCaCertificates(TestHttpsServer::caCertificates());
    // The status does not matter: a 404 still shows that something answered at the address.
    m_status = 404;
    m_body = "Not Found\n"; // some servers answer a HEAD with a body all the same
    UrlMonitor monitor(m_server.url(u"/"_s), 20ms);
    QSignalSpy spy(&monitor, &ReachabilityMonitor::status);
    monitor.start();
    // No event loop has run since start(), so this also ensures that the wait below cannot miss
    // the first report.
    EXPECT_TRUE(m_server.requests().empty()) << "nothing leaves during the caller's step";
    ASSERT_TRUE(spy.wait(10'000));
    EXPECT_EQ(reports(spy), std::vector<bool> {true});
    EXPECT_EQ(monitor.available(), true);
    EXPECT_EQ(m_server.requests().at(0).method, "HEAD");
    EXPECT_EQ(m_server.requests().at(0).path, "/");

    // Three further answers with the same result go by, and the list of reports must still hold
    // the single true.
    ASSERT_TRUE(waitForRequests(4));
    EXPECT_EQ(reports(spy), std::vector<bool> {true}) << "only changes are reported";
}

TEST_F(UrlMonitorTest, ReportsEachChangeOfTheAddress)
{
    TrustStore::instance().addCaCertificates(TestHttpsServer::caCertificates());
    UrlMonitor monitor(m_server.url(u"/"_s), 20ms);
    QSignalSpy spy(&monitor, &ReachabilityMonitor::status);
    monitor.start();
    // Each change waits for the report before it. Without that, the server could go down and come
    // back between two requests, and the false would never be seen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.size() == 1; }, 10'000));
    m_down = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.size() == 2; }, 10'000));
    m_down = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.size() == 3; }, 10'000));
    EXPECT_EQ(reports(spy), (std::vector<bool> {true, false, true}));
}

// The monitor trusts what the channel trusts: the system's CAs and the installation's. A public
// address is watched through a system CA; here a temporary "system" store holds the test CA.
TEST_F(UrlMonitorTest, TrustsTheSystemsCasAndTheInstallationsAlike)
{
    const QList<QSslCertificate> otherCa = TemporarySystemCas::otherCa();
    const struct
    {
        const char* name;
        QList<QSslCertificate> system;
        QList<QSslCertificate> installation;
        bool reachable;
    } cases[] = {
        {"a system CA", otherCa + TestHttpsServer::caCertificates(), {}, true},
        {"the installation's CA beside the system's", otherCa, TestHttpsServer::caCertificates(), true},
        {"neither", otherCa, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useSystemSet(c.system);
        // The store outlives each round. Without this, the installation's CA from the second case
        // would still be trusted in the third, which would then be reachable.
        TrustStore::instance().clearInstallationCaCertificates();
        TrustStore::instance().addCaCertificates(c.installation);
        // The server's list also outlives each round, so the refused case is measured against the
        // count at its start and not against zero.
        const std::size_t asked = m_server.requests().size();
        UrlMonitor monitor(m_server.url(u"/"_s), 20ms);
        QSignalSpy spy(&monitor, &ReachabilityMonitor::status);
        monitor.start();
        ASSERT_TRUE(spy.wait(10'000));
        EXPECT_EQ(reports(spy), std::vector<bool> {c.reachable});
        if (!c.reachable) {
            // The certificate is refused during the TLS handshake, before any HTTP request can be
            // sent, so the server's count stays where it was.
            EXPECT_EQ(m_server.requests().size(), asked) << "no request goes over a refused connection";
        }
    }
}

TEST(UrlMonitorUnreachableTest, NoListenerAndNoUsableAddressAreNotReachable)
{
    useInProcessNetwork();
    // Listening and then closing gives a port number that was free a moment ago and has no
    // listener now, so a connection to it is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    // Three ways to fail: a refused connection, a scheme that is not HTTP, and an address without
    // a host. Each must end in one false report and not in silence.
    for (const QUrl& url :
        {QUrl(u"https://127.0.0.1:%1/"_s.arg(port)), QUrl(u"ftp://127.0.0.1/"_s), QUrl(u"https:"_s)}) {
        UrlMonitor monitor(url, 20ms);
        QSignalSpy spy(&monitor, &ReachabilityMonitor::status);
        monitor.start();
        ASSERT_TRUE(spy.wait(10'000)) << url.toString().toStdString();
        EXPECT_EQ(reports(spy), std::vector<bool> {false}) << url.toString().toStdString();
    }
}

// An installation that names no address to watch: nothing is asked and nothing reported, so the
// sign-in screen's connection line keeps its colour.
TEST_F(UrlMonitorTest, AnEmptyAddressIsNotWatched)
{
    UrlMonitor monitor(QUrl(u""_s), 20ms);
    QSignalSpy spy(&monitor, &ReachabilityMonitor::status);
    monitor.start();
    // Ten times the 20ms given to the monitor, which leaves room for a request or a report to show
    // itself.
    QTest::qWait(200);
    EXPECT_EQ(spy.size(), 0);
    // The state stays unknown, which is different from false: nobody has found the address to be
    // unreachable.
    EXPECT_EQ(monitor.available(), std::nullopt);
    EXPECT_TRUE(m_server.requests().empty());
}

TEST(ScriptedReachabilityMonitorTest, ReportsWhatTheTestSaysOnceStartedAndOnlyChanges)
{
    ScriptedReachabilityMonitor monitor(QUrl(u"https://monitor.invalid/"_s));
    QSignalSpy spy(&monitor, &ReachabilityMonitor::status);
    monitor.setAvailable(false);
    EXPECT_EQ(spy.size(), 0) << "not started";
    monitor.start();
    // Of the three calls after start(), only the change to true adds a report: false is already
    // the known state, and the second true repeats the first.
    monitor.setAvailable(false);
    monitor.setAvailable(true);
    monitor.setAvailable(true);
    EXPECT_EQ(reports(spy), (std::vector<bool> {false, true}));
}

TEST(ReachabilityMonitorTest, TheDevicesPickTheSideAndGetTheAddress)
{
    platform::device::Devices devices;
    const QUrl url(u"https://127.0.0.1:9/"_s);
    // Neither monitor is started, so the address is only carried along and nothing connects to it.
    const auto real = ReachabilityMonitor::create(devices, url);
    EXPECT_NE(dynamic_cast<UrlMonitor*>(real.get()), nullptr);
    EXPECT_EQ(real->url(), url);
    // Once the hook is set, create() uses it in place of UrlMonitor and passes the address on to
    // it.
    devices.reachabilityMonitor = [](const QUrl& u) { return std::make_unique<ScriptedReachabilityMonitor>(u); };
    const auto scripted = ReachabilityMonitor::create(devices, url);
    EXPECT_NE(dynamic_cast<ScriptedReachabilityMonitor*>(scripted.get()), nullptr);
    EXPECT_EQ(scripted->url(), url);
}

} // namespace
