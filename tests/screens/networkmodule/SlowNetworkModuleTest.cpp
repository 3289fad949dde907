#include <QImage>
#include <QLibrary>

#include <gtest/gtest.h>

#include "DemoData.h"
#include "SignInScreen.h"
#include "platform/net/NetworkModule.h"
#include "platform/ui/BusyIndicator.h"
#include "support/StandInGateway.h"

using gateway::testing::StandInGateway;
using platform::net::NetworkModule;
using namespace Qt::StringLiterals;

namespace {

// The held module's trust store, let go at the latest when the test ends, whatever it asserted: the
// loader's thread would otherwise hold the exit.
class HeldModule
{
public:
    HeldModule()
        : m_library(QStringLiteral(TRUNEL_TEST_HELD_NETWORK_MODULE))
    {
        if (m_library.load())
            m_release = reinterpret_cast<void (*)()>(m_library.resolve("ovrana_test_release_network"));
    }
    ~HeldModule() { release(); }
    HeldModule(const HeldModule&) = delete;
    HeldModule& operator=(const HeldModule&) = delete;

    [[nodiscard]] bool loaded() const { return m_release != nullptr; }
    void release()
    {
        if (m_release)
            m_release();
    }

private:
    QLibrary m_library;
    void (*m_release)() = nullptr;
};

// A tap on "Ingresar" before the network module is ready: the screen shows its wait and stays live
// (the spinner turns, nothing reaches the gateway), and the sign-in goes out once the module is there.
TEST(SlowNetworkModuleTest, ATapBeforeTheModuleIsReadyWaitsLiveThenSignsIn)
{
    HeldModule module;
    ASSERT_TRUE(module.loaded());
    ASSERT_TRUE(NetworkModule::setFileName(QStringLiteral(TRUNEL_TEST_HELD_NETWORK_MODULE)));
    StandInGateway gateway;
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();

    SignInScreen screen;
    screen.settle();
    TrunelHomeView& home = *screen.home();
    screen.signIn(u"cajero"_s, QString::fromUtf16(gateway::DemoData::kDemoPassword));

    EXPECT_FALSE(home.isEnabled()) << "no second tap while the first waits";
    ASSERT_TRUE(home.biLogin->isVisibleTo(&home));
    const QImage before = home.biLogin->grab().toImage();
    QTest::qWait(400);
    ASSERT_EQ(screen.activeView(), &home);
    EXPECT_NE(home.biLogin->grab().toImage(), before) << "the spinner turned: the GUI thread was free";
    EXPECT_EQ(NetworkModule::backend(), nullptr) << "still reading the trust store";
    EXPECT_FALSE(home.isEnabled());
    EXPECT_TRUE(gateway.server().receivedCalls().empty());

    module.release();
    ASSERT_TRUE(screen.waitForTheEnd());
    EXPECT_NE(NetworkModule::backend(), nullptr);
    EXPECT_NE(screen.activeView(), screen.home()) << "signed in";
    EXPECT_FALSE(gateway.server().receivedCalls().empty());
}

} // namespace
