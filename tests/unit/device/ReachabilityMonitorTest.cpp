/*
 * Checks the monitors that report whether an address can be reached. UrlMonitor polls a local
 * HTTPS server whose answer the tests change as it runs, ScriptedReachabilityMonitor is told its
 * state by hand, and the factory test checks which of the two is made. A QSignalSpy on status
 * collects the reports, and the expected lists hold changes, not polls. The default CA
 * certificates are shared by the whole process, so the fixture clears them before and after each
 * test, and a test that wants the server trusted adds its certificate first.
 */
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/device/Devices.h"
#include "platform/device/ReachabilityMonitor.h"
#include "platform/remoting/HttpsChannel.h"
#include "support/TestHttpsServer.h"

using platform::device::ReachabilityMonitor;
using platform::device::ScriptedReachabilityMonitor;
using platform::device::UrlMonitor;
using platform::remoting::HttpsChannel;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Takes the first argument of each emission, in the order of emission, so a whole history can be
// compared with one list.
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
        // Certificates left by an earlier test would make the server trusted and spoil the test
        // that expects a refusal.
        HttpsChannel::clearDefaultCaCertificates();
        ASSERT_TRUE(m_server.listen());
        // The members are read at each request, not when the handler is set, so a test can change
        // the answer between two polls.
        m_server.setHandler([this](const TestHttpsServer::Request&) {
            TestHttpsServer::Response response;
            response.status = m_status;
            response.close = m_down;
            response.contentType = "text/plain";
            response.body = m_body;
            return response;
        });
    }
    void TearDown() override { HttpsChannel::clearDefaultCaCertificates(); }

    // Until the monitor has asked this many times in all.
    bool waitForRequests(std::size_t count)
    {
        // Compares with >= because several polls may arrive between two checks. The wait runs the
        // event loop, which the monitor needs to make progress.
        return QTest::qWaitFor([&] { return m_server.requests().size() >= count; }, 10'000);
    }

    TestHttpsServer m_server;
    int m_status = 200;
    // Makes the server close the connection, which the monitor must report as not reachable.
    bool m_down = false;
    QByteArray m_body;
};

TEST_F(UrlMonitorTest, AnyHttpAnswerOverATrustedCertificateIsReachable)
{
    HttpsChannel::addDefaultCaCertificates(TestHttpsServer::caCertificates());
    m_status = 404;
    m_body = "Not Found\n"; // some servers answer a HEAD with a body all the same
    UrlMonitor monitor(m_server.url(u"/"_s), 20ms);
    // The spy is connected before start, so the first report cannot be missed.
    QSignalSpy spy(&monitor, &ReachabilityMonitor::status);
    monitor.start();
    EXPECT_TRUE(m_server.requests().empty()) << "nothing leaves during the caller's step";
    // wait notices just those signals that come after it is called. That works here because start
    // itself reports nothing.
    ASSERT_TRUE(spy.wait(10'000));
    EXPECT_EQ(reports(spy), std::vector<bool> {true});
    EXPECT_EQ(monitor.available(), true);
    EXPECT_EQ(m_server.requests().at(0).method, "HEAD");
    EXPECT_EQ(m_server.requests().at(0).path, "/");

    // By the fourth request the monitor has polled again with the same outcome, and the list must
    // still hold the single true.
    ASSERT_TRUE(waitForRequests(4));
    EXPECT_EQ(reports(spy), std::vector<bool> {true}) << "only changes are reported";
}

TEST_F(UrlMonitorTest, ReportsEachChangeOfTheAddress)
{
    HttpsChannel::addDefaultCaCertificates(TestHttpsServer::caCertificates());
    UrlMonitor monitor(m_server.url(u"/"_s), 20ms);
    QSignalSpy spy(&monitor, &ReachabilityMonitor::status);
    monitor.start();
    // Each report is awaited before m_down changes again. Without that, a change and its reversal
    // could both fall between two polls and go unreported. The exact sizes 1, 2 and 3 hold because
    // repeated results add no report.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.size() == 1; }, 10'000));
    m_down = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.size() == 2; }, 10'000));
    m_down = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.size() == 3; }, 10'000));
    EXPECT_EQ(reports(spy), (std::vector<bool> {true, false, true}));
}

TEST_F(UrlMonitorTest, AnUntrustedCertificateIsNotReachable)
{
    // No CA certificate is added here, so the TLS handshake fails before an HTTP request can be
    // sent.
    UrlMonitor monitor(m_server.url(u"/"_s), 20ms);
    QSignalSpy spy(&monitor, &ReachabilityMonitor::status);
    monitor.start();
    ASSERT_TRUE(spy.wait(10'000));
    EXPECT_EQ(reports(spy), std::vector<bool> {false});
    EXPECT_TRUE(m_server.requests().empty()) << "no request goes over a refused connection";
}

TEST(UrlMonitorUnreachableTest, NoListenerAndNoUsableAddressAreNotReachable)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The system chose a free port for listen. It is read before close, since a closed server
    // reports port 0, and afterwards nothing listens there.
    const quint16 port = closed.serverPort();
    closed.close();
    // An address that cannot be polled at all must still answer with one false, and later than
    // start, or the wait below would time out.
    for (const QUrl& url : {QUrl(u"https://127.0.0.1:%1/"_s.arg(port)), QUrl(u"ftp://127.0.0.1/"_s), QUrl()}) {
        UrlMonitor monitor(url, 20ms);
        QSignalSpy spy(&monitor, &ReachabilityMonitor::status);
        monitor.start();
        ASSERT_TRUE(spy.wait(10'000)) << url.toString().toStdString();
        EXPECT_EQ(reports(spy), std::vector<bool> {false}) << url.toString().toStdString();
    }
}

TEST(ScriptedReachabilityMonitorTest, ReportsWhatTheTestSaysOnceStartedAndOnlyChanges)
{
    ScriptedReachabilityMonitor monitor(QUrl(u"https://monitor.invalid/"_s));
    QSignalSpy spy(&monitor, &ReachabilityMonitor::status);
    monitor.setAvailable(false);
    EXPECT_EQ(spy.size(), 0) << "not started";
    monitor.start();
    // Whether start or this call reports the false, it may appear once: false, false, true, true
    // must end as {false, true}.
    monitor.setAvailable(false);
    monitor.setAvailable(true);
    monitor.setAvailable(true);
    EXPECT_EQ(reports(spy), (std::vector<bool> {false, true}));
}

TEST(ReachabilityMonitorTest, TheDevicesPickTheSideAndGetTheAddress)
{
    // With no factory set in devices the real monitor is made. Neither monitor is started, as just
    // the type and the address are looked at.
    platform::device::Devices devices;
    const QUrl url(u"https://127.0.0.1:9/"_s);
    const auto real = ReachabilityMonitor::create(devices, url);
    EXPECT_NE(dynamic_cast<UrlMonitor*>(real.get()), nullptr);
    EXPECT_EQ(real->url(), url);
    devices.reachabilityMonitor = [](const QUrl& u) { return std::make_unique<ScriptedReachabilityMonitor>(u); };
    const auto scripted = ReachabilityMonitor::create(devices, url);
    EXPECT_NE(dynamic_cast<ScriptedReachabilityMonitor*>(scripted.get()), nullptr);
    EXPECT_EQ(scripted->url(), url);
}

} // namespace
