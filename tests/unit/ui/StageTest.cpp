/*
 * Checks that a stage, its orientation and the application placed on it stay in step. The harness
 * tests change a ready-made stage, then read back sizes, orientation or signal counts. The last
 * test builds services, application and stage by hand, so it can look at the application before a
 * stage holds it.
 */
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/ui/View.h"
#include "platform/ui/ViewNavigator.h"
#include "support/UiHarness.h"

using platform::ui::NavigatorApplication;
using platform::ui::Stage;
using platform::ui::StageAspectRatio;
using platform::ui::StageOrientation;

namespace {

class Blank final : public platform::ui::View
{
public:
    using View::View;
};

TEST(StageTest, TurningTheDisplaySwapsTheWindowsSidesAndTheAppFollows)
{
    UiHarness<> ui;
    QSignalSpy resized(&ui.stage, &Stage::resized);
    EXPECT_EQ(ui.stage.size(), QSize(480, 800));
    ui.stage.setOrientation(StageOrientation::RotatedRight);
    EXPECT_EQ(ui.stage.orientation(), StageOrientation::RotatedRight);
    EXPECT_EQ(ui.stage.size(), QSize(800, 480));
    EXPECT_EQ(ui.app->geometry(), ui.stage.rect());
    EXPECT_EQ(ui.app->navigator().geometry(), ui.stage.rect());
    // Only a lower bound, so a turn that reports its resize in several steps still passes.
    EXPECT_GE(resized.count(), 1);
    ui.stage.setOrientation(StageOrientation::UpsideDown);
    EXPECT_EQ(ui.stage.size(), QSize(480, 800));
}

TEST(StageTest, TheFirstFrameIsReportedOnceAfterItWentOutAndTheServicesHearOfIt)
{
    UiHarness<> ui;
    QSignalSpy shown(&ui.stage, &Stage::firstFrameShown);
    EXPECT_FALSE(ui.stage.hasShownFirstFrame()) << "nothing is painted before the event loop turns";
    EXPECT_FALSE(ui.services.hasShownFirstFrame());
    // The wait runs the event loop that lets the frame out, and returns on the signal or after
    // five seconds. The spy has to exist before this, or the emission would be missed.
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_TRUE(ui.stage.hasShownFirstFrame());
    EXPECT_TRUE(ui.services.hasShownFirstFrame());

    ui.stage.setOrientation(StageOrientation::RotatedRight);
    ui.app->update();
    // Gives the turn and the requested repaint time to be processed; without it a wrong second
    // signal could arrive after the count is read.
    QTest::qWait(20);
    EXPECT_EQ(shown.count(), 1) << "later frames are not the first";

    // An application put on a stage that has shown its frame learns of it at once.
    platform::ui::ApplicationServices later(platform::ui::ApplicationServices::Options::manual());
    ui.stage.setApplication(std::make_unique<NavigatorApplication>(later));
    EXPECT_TRUE(later.hasShownFirstFrame());
}

struct AspectCase
{
    StageOrientation from;
    StageAspectRatio ratio;
    StageOrientation to;
};

class StageAspectTest : public ::testing::TestWithParam<AspectCase>
{ };

TEST_P(StageAspectTest, AnAspectRequestTurnsOnlyWhenTheDisplayDoesNotMatch)
{
    const AspectCase c = GetParam();
    UiHarness<> ui;
    ui.stage.setOrientation(c.from);
    ui.stage.setAspectRatio(c.ratio);
    EXPECT_EQ(ui.stage.orientation(), c.to);
}

// Default is 480 by 800, so it already satisfies Portrait, while Landscape turns it to
// RotatedRight. RotatedLeft is already landscape and must stay as it is, not switch to
// RotatedRight.
INSTANTIATE_TEST_SUITE_P(Requests, StageAspectTest,
    ::testing::Values(
        AspectCase {StageOrientation::Default, StageAspectRatio::Landscape, StageOrientation::RotatedRight},
        AspectCase {StageOrientation::Default, StageAspectRatio::Portrait, StageOrientation::Default},
        AspectCase {StageOrientation::RotatedRight, StageAspectRatio::Portrait, StageOrientation::Default},
        AspectCase {StageOrientation::RotatedLeft, StageAspectRatio::Landscape, StageOrientation::RotatedLeft}));

TEST(StageTest, TheFirstScreenShowsOnceWhenTheAppFirstGoesOnAStage)
{
    platform::ui::ApplicationServices services(platform::ui::ApplicationServices::Options::manual());
    auto app = std::make_unique<NavigatorApplication>(services);
    app->setFirstView(platform::ui::viewFactory<Blank>());
    QSignalSpy added(app.get(), &NavigatorApplication::addedToStage);
    EXPECT_EQ(app->stage(), nullptr);
    // Setting the first view pushes nothing yet; the navigator stays empty until the application
    // goes on a stage.
    EXPECT_EQ(app->navigator().length(), 0);

    Stage stage(services.device());
    // Ownership moves to the stage and leaves app null, so the raw pointer is what reaches the
    // same object from here on.
    NavigatorApplication* raw = stage.setApplication(std::move(app));
    EXPECT_EQ(raw->stage(), &stage);
    EXPECT_EQ(raw->navigator().length(), 1);
    EXPECT_EQ(added.count(), 1);

    app = stage.takeApplication();
    EXPECT_EQ(app->stage(), nullptr);
    EXPECT_EQ(stage.application(), nullptr);
    stage.setApplication(std::move(app));
    EXPECT_EQ(raw->navigator().length(), 1) << "not pushed again";
    // The signal counts placements, one for each setApplication call, unlike the first view, which
    // is pushed once.
    EXPECT_EQ(added.count(), 2);
}

} // namespace
