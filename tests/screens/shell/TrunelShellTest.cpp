/*
 * Tests the application shell around its screens: the rule that turns the stage, the state at
 * start, the back keys and the style sheet. The orientation cases set up a number of screens and a
 * stage shape, let start-up work settle, then fire one trigger and read the stage's orientation.
 * Another test takes the application off its stage to follow the rule as it is retried frame by
 * frame. Frames advance only when a test steps them, so pending requests can be counted exactly.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "ShellTestViews.h"
#include "Trunel.h"
#include "skins/ImagenFondo.h"
#include "support/UiHarness.h"
#include "views/TrunelHomeView.h"

using platform::ui::DeviceProfile;
using platform::ui::StageOrientation;

namespace {

using Shell = UiHarness<Trunel>;

// The two events after which the shell applies its orientation rule.
enum class Trigger { Activation, StageResize };

struct OrientationCase
{
    const char* name;
    int screens; // on the navigator when the rule runs
    QSize portraitPixels;
    Trigger trigger;
    // True when the stage should end up RotatedRight: the screen count is not one and the height
    // exceeds the width.
    bool turns;
};

void PrintTo(const OrientationCase& c, std::ostream* os)
{
    *os << c.name << (c.trigger == Trigger::Activation ? " on activation" : " on stage resize");
}

class OrientationRuleTest : public ::testing::TestWithParam<OrientationCase>
{ };

TEST_P(OrientationRuleTest, TurnsRotatedRightOnlyPastTheSignInScreenWhileTallerThanWide)
{
    const OrientationCase c = GetParam();
    Shell shell(DeviceProfile {platform::ui::DensityClass::Dpi240, c.portraitPixels});
    auto& navigator = shell.app->navigator();
    ASSERT_EQ(navigator.length(), 1);
    // The shell starts with the sign-in screen on the navigator, so zero screens needs a pop and
    // the loop starts at 1: for three screens it pushes two.
    if (c.screens == 0)
        navigator.popView();
    for (int i = 1; i < c.screens; ++i)
        navigator.pushView<BlankScreen>();
    ASSERT_EQ(navigator.length(), c.screens);
    ASSERT_EQ(shell.stage.orientation(), StageOrientation::Default);
    shell.stepFrames(4); // the sign-in screen's own placement settles first

    if (c.trigger == Trigger::Activation)
        shell.services.activate();
    else
        shell.stage.resize(shell.stage.size() + QSize(1, 1));

    EXPECT_EQ(shell.stage.orientation(), c.turns ? StageOrientation::RotatedRight : StageOrientation::Default);
    // A resize of the sign-in screen places its form on the next frame; the shell retries nothing.
    const bool placementAsked = c.screens == 1 && c.trigger == Trigger::StageResize;
    EXPECT_EQ(shell.services.frames().pendingCount(), placementAsked ? 1U : 0U) << "with a stage nothing is retried";
    if (c.turns) {
        // Turning swaps the sides, so a 480×800 stage is now wider than tall.
        EXPECT_GT(shell.stage.width(), shell.stage.height());
    }
}

// Crosses six set-ups with both triggers into twelve cases; the expected turn is the same for
// either trigger.
std::vector<OrientationCase> orientationCases()
{
    const QSize tall(480, 800);
    const QSize square(600, 600);
    const QSize wide(800, 480);
    std::vector<OrientationCase> cases;
    for (Trigger t : {Trigger::Activation, Trigger::StageResize}) {
        cases.push_back({"sign-in screen alone", 1, tall, t, false});
        cases.push_back({"two screens", 2, tall, t, true});
        cases.push_back({"three screens", 3, tall, t, true});
        cases.push_back({"two screens, square", 2, square, t, false});
        cases.push_back({"two screens, wider than tall", 2, wide, t, false});
        // An empty navigator turns as well: the rule holds back for exactly one screen, not for
        // fewer than two.
        cases.push_back({"no screen yet", 0, tall, t, true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, OrientationRuleTest, ::testing::ValuesIn(orientationCases()));

TEST(TrunelShellTest, WithoutAStageTheRuleIsTriedAgainOnEachFrame)
{
    const DeviceProfile device;
    Shell shell(device);
    shell.app->navigator().pushView<BlankScreen>();
    shell.stepFrames(4); // what the sign-in screen deferred before it was left
    // The application lives on without a stage, and the test now owns it.
    std::unique_ptr<platform::ui::NavigatorApplication> app = shell.stage.takeApplication();
    // Precondition: if it were not taller than wide, the rule would have nothing to turn later.
    ASSERT_GT(app->height(), app->width());

    shell.services.activate();
    EXPECT_EQ(shell.services.frames().pendingCount(), 1U);
    // Each frame uses up the pending request and asks for one more, so three frames leave one
    // request, not three.
    shell.stepFrames(3);
    EXPECT_EQ(shell.services.frames().pendingCount(), 1U) << "still no stage: tried again next frame";

    // Declared after shell and so destroyed before it, which takes the application down while the
    // harness's services still exist.
    platform::ui::Stage other(device);
    other.setApplication(std::move(app));
    // Joining a stage turns nothing by itself; the waiting retry does it on the next frame and
    // then asks for no more.
    EXPECT_EQ(other.orientation(), StageOrientation::Default);
    shell.stepFrames(1);
    EXPECT_EQ(other.orientation(), StageOrientation::RotatedRight);
    EXPECT_GT(other.application()->width(), other.application()->height());
    EXPECT_EQ(shell.services.frames().pendingCount(), 0U);
}

TEST(TrunelShellTest, StartsOnTheSignInScreenAtTheAuthoringDensity)
{
    Shell shell;
    auto* home = qobject_cast<TrunelHomeView*>(shell.app->navigator().activeView());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->title(), QStringLiteral("Ovrana"));
    EXPECT_FALSE(home->actionBarVisible());
    EXPECT_EQ(shell.stage.windowTitle(), QStringLiteral("Ovrana"));
    EXPECT_EQ(shell.app->applicationDpi(), 320);
    EXPECT_EQ(shell.app->splashScreenScaleMode(), platform::ui::SplashScreenScaleMode::Letterbox);
    EXPECT_EQ(shell.services.version(), QString::fromUtf16(TRUNEL_VERSION));
    EXPECT_FALSE(shell.services.version().isEmpty());
    EXPECT_EQ(Trunel::BANCO, QStringLiteral("0457"));
}

TEST(TrunelShellTest, TheBackKeyDoesNothingOfTheShellsOwn)
{
    Shell shell;
    auto& navigator = shell.app->navigator();
    navigator.pushView<BlankScreen>();
    // A QPointer turns null if a key should destroy the view, so the comparison below never uses a
    // dangling pointer.
    QPointer<platform::ui::View> top = navigator.activeView();
    QTest::keyClick(top, Qt::Key_Back);
    QTest::keyClick(top, Qt::Key_Escape);
    EXPECT_EQ(navigator.length(), 2);
    EXPECT_EQ(navigator.activeView(), top.data());
}

TEST(TrunelShellTest, TheStyleSheetDressesSkinnableContainersWithImagenFondo)
{
    Shell shell;
    shell.app->navigator().pushView<BlankScreen>();
    auto* screen = qobject_cast<BlankScreen*>(shell.app->navigator().activeView());
    ASSERT_NE(screen, nullptr);
    // BlankScreen sets no skin on its container, so an ImagenFondo here can only have come from
    // the application's styling.
    auto* skin = dynamic_cast<ImagenFondo*>(screen->skGrupo->skin());
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->hostComponent(), screen->skGrupo);
    EXPECT_EQ(skin->currentState(), platform::ui::ContainerSkin::State::Normal);
    // With the next check this means the content area lies within the panel and is smaller than
    // it.
    EXPECT_TRUE(screen->skGrupo->rect().contains(screen->skGrupo->contentGroup()->geometry()));
    EXPECT_NE(screen->skGrupo->contentGroup()->geometry(), screen->skGrupo->rect()) << "content sits inside the panel";

    // Qt passes the disabled state down to child widgets, so the container is disabled without
    // being touched itself.
    screen->setEnabled(false);
    EXPECT_EQ(skin->currentState(), platform::ui::ContainerSkin::State::Disabled);

    platform::ui::SkinnableContainer outside;
    outside.show();
    EXPECT_EQ(outside.skin(), nullptr) << "outside the app no style sheet reaches it";
}

} // namespace
