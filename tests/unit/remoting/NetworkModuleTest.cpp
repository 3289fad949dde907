#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/device/ReachabilityMonitor.h"
#include "platform/net/NetworkModule.h"
#include "platform/remoting/AmfPacketCodec.h"
#include "platform/remoting/CommandMessage.h"
#include "platform/remoting/HttpsChannel.h"
#include "support/TestHttpsServer.h"

// The program's side of the network over the real module, loaded the way the app loads it: this
// binary links none of the app's network code. Each test runs in a process of its own, so each starts
// with no module loaded.

using namespace Qt::StringLiterals;
using namespace platform::remoting;
using platform::model::Value;
using platform::net::NetworkModule;

namespace {

constexpr int kWaitMs = 10'000;

// Acknowledges every message, the ping included, with an empty body.
TestHttpsServer::Response acknowledge(const TestHttpsServer::Request& request)
{
    const auto packet = AmfPacketCodec::decode(request.body);
    if (!packet || packet->messages.size() != 1)
        return {400, "bad request", "text/plain"};
    AmfPacket reply;
    AcknowledgeMessage ack;
    ack.headers.insert(u"DSId"_s, u"DS-1"_s);
    reply.messages.push_back({packet->messages[0].responseUri + u"/onResult"_s, u"null"_s, ack.toValue()});
    return {200, AmfPacketCodec::encode(reply).value()};
}

RemotingMessage call(const QString& operation)
{
    RemotingMessage message;
    message.operation = operation;
    message.destination = u"Svc"_s;
    message.messageId = u"M-%1"_s.arg(operation);
    return message;
}

class NetworkModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        server.setHandler(acknowledge);
        NetworkModule::addInstallationCaFile(TestHttpsServer::caFile());
    }

    TestHttpsServer server;
};

// A tap that comes before the module is there waits for it, without holding up the event loop, and
// its call then goes out once, after the one ping.
TEST_F(NetworkModuleTest, ACallMadeBeforeTheModuleIsLoadedWaitsForItAndGoesOnce)
{
    HttpsChannel channel(server.url());
    std::vector<Channel::Outcome> outcomes;
    channel.call(call(u"first"_s), [&](Channel::Outcome o) { outcomes.push_back(std::move(o)); });
    channel.call(call(u"second"_s), [&](Channel::Outcome o) { outcomes.push_back(std::move(o)); });
    EXPECT_EQ(NetworkModule::backend(), nullptr) << "the load runs on a worker thread";
    EXPECT_TRUE(outcomes.empty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 2; }, kWaitMs));
    for (const Channel::Outcome& o : outcomes) {
        const auto* f = std::get_if<Fault>(&o);
        EXPECT_EQ(f, nullptr) << (f ? QString(f->faultString + u": "_s + f->faultDetail).toStdString() : std::string());
    }
    ASSERT_NE(NetworkModule::backend(), nullptr);
    EXPECT_TRUE(NetworkModule::loadError().isEmpty());
    ASSERT_EQ(server.requests().size(), 3u) << "the ping and each call, once";
    EXPECT_EQ(server.requests()[0].headers.value("content-type"), "application/x-amf");
}

// The user leaves (the channel goes) while the module still loads: nothing is sent and nobody is
// answered later.
TEST_F(NetworkModuleTest, AChannelGoneWhileTheModuleLoadsSendsNothing)
{
    bool answered = false;
    {
        HttpsChannel channel(server.url());
        channel.call(call(u"gone"_s), [&](Channel::Outcome) { answered = true; });
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return NetworkModule::backend() != nullptr; }, kWaitMs));
    QTest::qWait(100);
    EXPECT_FALSE(answered);
    EXPECT_TRUE(server.requests().empty());

    // The next channel finds the module loaded and goes at once.
    HttpsChannel next(server.url());
    bool done = false;
    next.call(call(u"next"_s), [&](Channel::Outcome o) { done = std::holds_alternative<AcknowledgeMessage>(o); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
}

struct MissingCase
{
    const char* name;
    QString file;
    const char* why; // part of the fault's detail
};

// Whatever keeps the module from loading, every call is a fault that says so, asked again on each
// call, and the monitor finds the address unreachable; nothing is sent.
TEST_F(NetworkModuleTest, WithoutAUsableModuleEveryCallIsAFaultThatSaysSo)
{
    const std::vector<MissingCase> cases {
        {"missing file", u"/nonexistent/libtrunel_network.so"_s, "/nonexistent/libtrunel_network.so"},
        {"another library", QStringLiteral(TRUNEL_TEST_NOT_A_MODULE), "is no network module"},
        {"built for other interfaces", QStringLiteral(TRUNEL_TEST_OTHER_VERSION_MODULE), "built for other interfaces"},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(NetworkModule::setFileName(c.file));
        HttpsChannel channel(server.url());
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::optional<Channel::Outcome> outcome;
            channel.call(call(u"refused"_s), [&](Channel::Outcome o) { outcome = std::move(o); });
            EXPECT_FALSE(outcome.has_value()) << "answered later, never from inside call()";
            ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs));
            const auto* f = std::get_if<Fault>(&*outcome);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->faultCode, QString::fromUtf16(faultcodes::NetworkUnavailable));
            EXPECT_TRUE(f->faultDetail.contains(QLatin1StringView(c.why))) << f->faultDetail.toStdString();
            EXPECT_FALSE(f->mayHaveArrived);
        }
        platform::device::UrlMonitor monitor(server.url(u"/"_s), std::chrono::milliseconds(20));
        QSignalSpy status(&monitor, &platform::device::ReachabilityMonitor::status);
        monitor.start();
        ASSERT_TRUE(status.wait(kWaitMs));
        EXPECT_EQ(monitor.available(), false);
        EXPECT_EQ(NetworkModule::backend(), nullptr);
    }
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
