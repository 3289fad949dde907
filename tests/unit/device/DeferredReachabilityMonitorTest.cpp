/*
 * Checks that a wrapped reachability monitor stays idle until a gate lets it start, and that its
 * reports then reach listeners of the wrapper. The first test plays the gate by hand: it stores
 * the callback it is given and calls it later. The second uses the production services, where
 * reportFirstFrame() is what opens the gate, and looks at the network module before and after.
 */
#include <functional>
#include <vector>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/device/DeferredReachabilityMonitor.h"
#include "platform/net/NetworkModule.h"
#include "platform/ui/ApplicationServices.h"

using namespace platform::device;
using namespace Qt::StringLiterals;

namespace {

TEST(DeferredReachabilityMonitorTest, TheWrappedMonitorStartsWhenTheGateOpensAndItsFindingsPassThrough)
{
    auto inner = std::make_unique<ScriptedReachabilityMonitor>(QUrl(u"https://monitor.invalid/"_s));
    // The wrapper takes ownership below, so this pointer is valid only while the wrapper keeps its
    // inner monitor.
    ScriptedReachabilityMonitor* scripted = inner.get();
    std::vector<std::function<void()>> waiting;
    DeferredReachabilityMonitor monitor(std::move(inner),
        [&waiting](QObject* /*context*/, std::function<void()> open) { waiting.push_back(std::move(open)); });
    QSignalSpy status(&monitor, &ReachabilityMonitor::status);
    EXPECT_EQ(monitor.url(), QUrl(u"https://monitor.invalid/"_s));

    scripted->setAvailable(false);
    monitor.start();
    monitor.start();
    EXPECT_FALSE(scripted->isStarted()) << "the gate is shut";
    ASSERT_EQ(waiting.size(), 1U) << "one start, however often asked";
    EXPECT_FALSE(monitor.available().has_value());

    // Opening the gate starts the inner monitor, which then reports the false it was given
    // earlier. The later true makes the second signal, hence the count of 2 below.
    waiting.front()();
    EXPECT_TRUE(scripted->isStarted());
    scripted->setAvailable(true);
    EXPECT_EQ(monitor.available(), true);
    ASSERT_EQ(status.count(), 2);
    EXPECT_FALSE(status.at(0).at(0).toBool());
    EXPECT_TRUE(status.at(1).at(0).toBool());
}

// The production services hand out the real monitor, and it asks nothing before the first frame;
// the network module loads only after it.
TEST(DeferredReachabilityMonitorTest, TheProductionServicesKeepTheRealMonitorQuietUntilTheFirstFrame)
{
    using platform::net::NetworkModule;
    NetworkModule::setSystemCaFile(QStringLiteral(TRUNEL_TEST_CERTS_DIR "/test-ca.pem"));
    platform::ui::ApplicationServices services(platform::ui::ApplicationServices::Options::production());
    // An address the monitor turns down without a request: no TLS, no network.
    const auto monitor = ReachabilityMonitor::create(services.devices(), QUrl(u"ftp://127.0.0.1/"_s));
    ASSERT_NE(dynamic_cast<DeferredReachabilityMonitor*>(monitor.get()), nullptr);
    // The static_cast relies on the type check above, which ends the test if it fails.
    EXPECT_NE(dynamic_cast<UrlMonitor*>(static_cast<DeferredReachabilityMonitor*>(monitor.get())->monitor()), nullptr);
    QSignalSpy status(monitor.get(), &ReachabilityMonitor::status);
    monitor->start();
    // Runs the event loop, so that a start which was merely queued would show up here.
    QTest::qWait(50);
    EXPECT_EQ(status.count(), 0) << "nothing asked before the first frame";
    EXPECT_EQ(NetworkModule::backend(), nullptr) << "no network module before the first frame";

    services.reportFirstFrame();
    // QSignalSpy::wait() counts only signals that arrive after it is called, so the report has to
    // come from the event loop and not from within reportFirstFrame().
    ASSERT_TRUE(status.wait(5000));
    EXPECT_EQ(monitor->available(), false);
    // The address needs no network, so the report does not prove that the module has loaded; that
    // is waited for separately.
    EXPECT_TRUE(QTest::qWaitFor([] { return NetworkModule::backend() != nullptr; }, 5000))
        << "the network module and its trust store load after the first frame: "
        << NetworkModule::loadError().toStdString();
}

} // namespace
