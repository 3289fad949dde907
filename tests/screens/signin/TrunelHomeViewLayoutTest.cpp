/*
 * Checks the sign-in screen before anybody signs in: what it makes of the device's network
 * interfaces, and how its form is placed, shown and coloured. Each test builds a SignInScreen with
 * an interface list and a scripted reachability monitor, then moves the frame clock on by hand.
 * Placing and showing the form are put off to later frames, so what a test sees depends on how
 * many it has stepped. Where only the finished layout matters, settle() is called first.
 */
#include <QDesktopServices>
#include <QLabel>

#include <gtest/gtest.h>

#include "SignInScreen.h"
#include "comp/CustomPopComponent.h"
#include "platform/ui/BusyIndicator.h"
#include "platform/ui/Image.h"
#include "platform/ui/SkinnableContainer.h"
#include "platform/ui/Stage.h"
#include "support/UrlCatcher.h"

using platform::device::NetworkInterfaceInfo;
using namespace Qt::StringLiterals;

namespace {

const QString kVersion = u"Versión: "_s + QString::fromUtf16(TRUNEL_VERSION);

// A list of interfaces in the order the screen scans them, with the texts and the identifier it
// should arrive at. The order matters, as the cases below show.
struct ScanCase
{
    const char* name;
    SignInScreen::Interfaces interfaces;
    QString conexion;
    // False expects an empty version label. In the cases below the version goes with an active
    // wifi only.
    bool versionShown;
    // An inactive wifi still gives its address; nullopt is expected when the list holds no wifi at
    // all.
    std::optional<QString> macAddress;
};

void PrintTo(const ScanCase& c, std::ostream* os)
{
    *os << c.name;
}

class InterfaceScanTest : public ::testing::TestWithParam<ScanCase>
{ };

TEST_P(InterfaceScanTest, NamesTheConnectionAndTakesTheDeviceIdentifier)
{
    const ScanCase& c = GetParam();
    // The scan has already run when the screen is up, so no frame is stepped before the labels are
    // read.
    SignInScreen screen(c.interfaces);
    TrunelHomeView* home = screen.home();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->lbConexion->text(), c.conexion);
    EXPECT_EQ(home->lbVersion->text(), c.versionShown ? kVersion : QString());
    EXPECT_EQ(home->macAddress(), c.macAddress);
}

NetworkInterfaceInfo iface(const char* name, bool active, const char* mac)
{
    return {QString::fromLatin1(name), active, QString::fromLatin1(mac)};
}

// The letter at the end of a wifi's name is the last digit of its address, so a wrong identifier
// in a message tells which interface was taken.
const auto wifiA = iface("wifi", true, "02:00:00:00:00:0A");
const auto wifiOffB = iface("wifi", false, "02:00:00:00:00:0B");
const auto wifiC = iface("wifi", true, "02:00:00:00:00:0C");
const auto mobile = iface("mobile", true, "");
const auto mobileOff = iface("mobile", false, "");
const auto eth = iface("eth0", true, "02:00:00:00:00:EE");
const auto lo = iface("lo", true, "00:00:00:00:00:00");

// The place in the list decides. In mobile, wifiOffB, wifiC the mobile gives the text, wifiOffB
// gives the address ending in 0B, and the active wifiC is not reached. With wifiOffB in front of
// the mobile the scan goes on, and the later wifi's 0F replaces 0B.
INSTANTIATE_TEST_SUITE_P(Cases, InterfaceScanTest,
    ::testing::Values(ScanCase {"active wifi", {lo, wifiA}, u"Conexión WiFi"_s, true, u"02:00:00:00:00:0A"_s},
        ScanCase {"wifi in mixed case", {iface("WiFi", true, "02:00:00:00:00:0D")}, u"Conexión WiFi"_s, true,
            u"02:00:00:00:00:0D"_s},
        ScanCase {"only mobile", {eth, mobile}, u"Conexión Móvil"_s, false, std::nullopt},
        ScanCase {"mobile, then an inactive wifi ends the scan", {mobile, wifiOffB, wifiC}, u"Conexión Móvil"_s, false,
            u"02:00:00:00:00:0B"_s},
        ScanCase {"mobile, then an active wifi", {mobile, wifiA}, u"Conexión WiFi"_s, true, u"02:00:00:00:00:0A"_s},
        ScanCase {"inactive wifi, mobile, a second wifi", {wifiOffB, mobile, iface("wifi", false, "02:00:00:00:00:0F")},
            u"Conexión Móvil"_s, false, u"02:00:00:00:00:0F"_s},
        ScanCase {"active wifi ends the scan before a later one", {wifiA, wifiC}, u"Conexión WiFi"_s, true,
            u"02:00:00:00:00:0A"_s},
        ScanCase {"inactive wifi only", {wifiOffB}, u"Sin conexión"_s, false, u"02:00:00:00:00:0B"_s},
        ScanCase {"inactive mobile and other interfaces", {mobileOff, eth, lo}, u"Sin conexión"_s, false, std::nullopt},
        ScanCase {"no interfaces", {}, u"Sin conexión"_s, false, std::nullopt}));

// Compares the middle of the control with the middle of the screen: a control 100 wide at x 190
// has its middle at 240, which is right for a screen 480 wide. The 1.5 leaves room for rounding.
bool centredHorizontally(const TrunelHomeView& home, const QWidget* control)
{
    return std::abs(home.unitX(control) + home.unitWidth(control) / 2 - home.screenSize().width() / 2) < 1.5;
}

bool centred(const TrunelHomeView& home, const QWidget* control)
{
    return centredHorizontally(home, control)
        && std::abs(home.unitY(control) + home.unitHeight(control) / 2 - home.screenSize().height() / 2) < 1.5;
}

// The busy indicator turns where the user tapped: just right of the sign-in button, level with it.
bool besideTheSignInButton(const TrunelHomeView& home)
{
    // geometry() is relative to the parent, so the two rectangles can be compared only because the
    // check below also asks for a common parent. For a button 40 high whose right() is 300, the
    // indicator's left edge may lie from 300 to 339.
    const QRect button = home.signInButton()->geometry();
    const QRect busy = home.biLogin->geometry();
    return home.biLogin->parentWidget() == home.signInButton()->parentWidget() && busy.left() >= button.right()
        && busy.left() - button.right() < button.height() && std::abs(busy.center().y() - button.center().y()) <= 1;
}

TEST(TrunelHomeViewLayoutTest, StartsWatchingAtOnceAndShowsThePlacedFormFramesLater)
{
    SignInScreen screen;
    TrunelHomeView* home = screen.home();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->title(), u"Ovrana"_s);
    ASSERT_EQ(screen.monitors().size(), 1U);
    EXPECT_TRUE(screen.monitors()[0]->isStarted()) << "started on the frame of activation";
    EXPECT_EQ(screen.monitors()[0]->url(), QUrl(Trunel::URL_MONITOR));
    // isVisibleTo asks whether a control would show if the screen did, so the answer does not
    // depend on the screen itself being visible.
    const auto shown = [&] {
        return std::vector<bool> {home->skGrupo->isVisibleTo(home), home->logoOvrana->isVisibleTo(home),
            home->logo->isVisibleTo(home), home->grupo->isVisibleTo(home)};
    };
    const std::vector<bool> none(4, false);
    EXPECT_EQ(shown(), none);
    EXPECT_TRUE(home->biLogin->isHidden());

    // The screen also got its first size when it was shown, which places it on its own: two
    // frames are the soonest the form can show.
    screen.shell.stepFrames(1);
    EXPECT_EQ(shown(), none);

    screen.shell.stepFrames(2);
    EXPECT_TRUE(centred(*home, home->grupo));
    EXPECT_TRUE(besideTheSignInButton(*home));
    EXPECT_TRUE(centredHorizontally(*home, home->logo));
    EXPECT_TRUE(centredHorizontally(*home, home->logoOvrana));
    EXPECT_EQ(shown(), std::vector<bool>(4, true));
    EXPECT_TRUE(home->biLogin->isHidden());
    // Nothing may stay queued once the form shows, or the placement would go on running frame
    // after frame.
    EXPECT_EQ(screen.shell.services.frames().pendingCount(), 0U);
}

TEST(TrunelHomeViewLayoutTest, AsksForPortraitOneFrameAfterActivation)
{
    SignInScreen screen;
    // Turned before the first frame runs, so the stage is wide at this point and can only become
    // upright because the screen asks for it.
    screen.shell.stage.setOrientation(platform::ui::StageOrientation::RotatedRight);
    ASSERT_GT(screen.shell.stage.width(), screen.shell.stage.height());
    screen.shell.stepFrames(1);
    EXPECT_LT(screen.shell.stage.width(), screen.shell.stage.height());
}

TEST(TrunelHomeViewLayoutTest, AResizePlacesTheFormAgainOnTheNextFrame)
{
    SignInScreen screen;
    screen.settle();
    TrunelHomeView* home = screen.home();
    ASSERT_TRUE(centred(*home, home->grupo));
    // Kept to show at the end that the form has moved, and is not just judged centred by a new
    // measure.
    const double oldY = home->unitY(home->grupo);

    screen.shell.stage.setOrientation(platform::ui::StageOrientation::RotatedRight);
    ASSERT_GT(home->screenSize().width(), home->screenSize().height());
    // The turn changes the size at once while the placement waits for the next frame, so the form
    // is off centre in between.
    EXPECT_FALSE(centred(*home, home->grupo));
    screen.shell.stepFrames(1);
    EXPECT_TRUE(centred(*home, home->grupo));
    EXPECT_TRUE(besideTheSignInButton(*home));
    EXPECT_TRUE(centredHorizontally(*home, home->logo));
    EXPECT_TRUE(centredHorizontally(*home, home->logoOvrana));
    EXPECT_NE(home->unitY(home->grupo), oldY);
    screen.shell.stepFrames(1);
    EXPECT_TRUE(home->grupo->isVisibleTo(home));
}

TEST(TrunelHomeViewLayoutTest, WithoutAStageThePlacementRunsAllTheSame)
{
    SignInScreen screen;
    // The application leaves the stage but lives on in app, so the screen can still be found and
    // its frames run with no stage around it.
    auto app = screen.shell.stage.takeApplication();
    TrunelHomeView* home = screen.home();
    ASSERT_NE(home, nullptr);
    screen.settle();
    EXPECT_TRUE(centred(*home, home->grupo));
    EXPECT_TRUE(home->grupo->isVisibleTo(home));
}

TEST(TrunelHomeViewLayoutTest, TheConnectionTextTurnsRedWhenTheAddressIsLostAndStaysRed)
{
    SignInScreen screen;
    TrunelHomeView* home = screen.home();
    auto& monitor = *screen.monitors().at(0);
    const auto colour = [&] { return home->lbConexion->palette().color(QPalette::WindowText); };
    // Read before the monitor reports anything. If the normal colour were the same as the red one,
    // the comparisons below would prove nothing.
    const QColor normal = colour();
    ASSERT_NE(normal, TrunelHomeView::unreachableColor);

    monitor.setAvailable(true);
    EXPECT_EQ(colour(), normal);
    monitor.setAvailable(false);
    EXPECT_EQ(colour(), TrunelHomeView::unreachableColor);
    monitor.setAvailable(true);
    EXPECT_EQ(colour(), TrunelHomeView::unreachableColor) << "nothing turns it back";
    EXPECT_EQ(home->lbConexion->text(), u"Conexión WiFi"_s) << "only the colour changes";
    EXPECT_TRUE(home->isEnabled());
}

TEST(TrunelHomeViewLayoutTest, TheMakersLogoOpensTheMakersPage)
{
    SignInScreen screen;
    screen.settle();
    UrlCatcher browser;
    const QString scheme = QUrl(Trunel::URL_MIRELT).scheme();
    // Qt passes links of this scheme to the catcher's slot instead of opening a browser.
    QDesktopServices::setUrlHandler(scheme, &browser, "handle");
    QTest::mouseClick(screen.home()->makerLink(), Qt::LeftButton);
    // The handler applies to the whole process, so it is taken off before the assertion that may
    // leave the test early.
    QDesktopServices::unsetUrlHandler(scheme);
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_EQ(browser.urls[0], QUrl(Trunel::URL_MIRELT));
}

TEST(TrunelHomeViewLayoutTest, ThePasswordIsMaskedAndTheUserNameKeptAsTyped)
{
    SignInScreen screen;
    screen.settle();
    TrunelHomeView* home = screen.home();
    // The spaces at both ends would be lost if the screen trimmed the name.
    SignInScreen::type(home->txUsuario, u" José Núñez "_s);
    SignInScreen::type(home->txClave, u"secreta"_s);
    EXPECT_EQ(home->txUsuario->text(), u" José Núñez "_s);
    EXPECT_EQ(home->txClave->echoMode(), QLineEdit::Password);
    // displayText() is what the field paints; text() would give the password itself even when it
    // is masked.
    EXPECT_EQ(home->txClave->displayText().contains(u"secreta"_s), false);
}

} // namespace
