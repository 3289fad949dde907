/*
 * Drives the capture screen by taps on a synthetic camera's painted scene, and checks what
 * btnAjustar does to the crop and what accepting a side warns of. The parameterized tests run one
 * flow over a table of scenes, while the single tests follow one path such as taking a side again.
 * The expected crop is worked out from the same conditions the camera films, so no pixel positions
 * are written down. In each test the conditions must be set before the camera starts, and a
 * picture must be taken before edges are sought or a side is accepted.
 */
#include <cmath>

#include <QTest>

#include <gtest/gtest.h>

#include "CaptureHarness.h"
#include "platform/device/SampleScene.h"
#include "platform/device/VideoDisplay.h"
#include "support/LogCapture.h"
#include "support/StandInGateway.h"

using namespace capture;
using platform::device::SampleScene;
using Conditions = SampleScene::Conditions;

namespace {

// Being const, it can't be changed by the calls chained on it: plain.scaled(0.75).turned(3) yields
// another value, and each case starts from the same scene.
const Conditions plain;

// Where the filmed cheque truly lies in the take: the scene's rectangle in the camera's frame, as the
// take stretches the frame over the capture area.
QRectF truthInTake(const CaptureHarness& h, const TrunelGetCheque* s, const Conditions& filmed)
{
    // Needs a camera already made and a picture already taken: the mode comes from the harness's
    // last camera, and the size from the take.
    const QSize frame(h.camera->mode().width, h.camera->mode().height);
    const QSize take = s->pictures().taken().size();
    const QRectF bounds = SampleScene::paint(frame, filmed).bounds;
    // Width and height scale separately, since the stretch need not keep proportions. With a
    // 640x480 frame and a 320x120 take, bounds of 400x200 at (100, 80) become 200x50 at (50, 20).
    return QTransform::fromScale(double(take.width()) / frame.width(), double(take.height()) / frame.height())
        .mapRect(bounds);
}

// Each edge's error is measured against the true cheque's own side, so the allowance shrinks with
// the cheque: for one 600 wide and 250 high, left and right may be off by 12, top and bottom by 5.
void expectWithin2Percent(const QRect& crop, const QRectF& truth)
{
    // Converted first because QRect::right() is left + width - 1 while QRectF::right() is left +
    // width. For a crop at x 10 and 100 wide that is 109 against 110, and bottom differs likewise.
    const QRectF found(crop);
    EXPECT_LE(std::abs(found.left() - truth.left()) / truth.width(), 0.02) << "left";
    EXPECT_LE(std::abs(found.right() - truth.right()) / truth.width(), 0.02) << "right";
    EXPECT_LE(std::abs(found.top() - truth.top()) / truth.height(), 0.02) << "top";
    EXPECT_LE(std::abs(found.bottom() - truth.bottom()) / truth.height(), 0.02) << "bottom";
}

// The crop as the screen cuts and shows it: the take at the crop, shown where it lies.
void expectCropShown(TrunelGetCheque* s)
{
    const QRect crop = s->cropState().crop();
    EXPECT_EQ(s->pictures().crop(), s->pictures().taken().copy(crop));
    EXPECT_TRUE(ui(s).imageCrop->isVisible());
    // The crop counts from the holder's corner, so the holder's position is added: a holder at 20
    // and a crop at x 15 put the cut picture at 35.
    EXPECT_DOUBLE_EQ(ui(s).imageCrop->unitX(), ui(s).imageHolder->unitX() + crop.x());
    EXPECT_DOUBLE_EQ(ui(s).imageCrop->unitY(), ui(s).imageHolder->unitY() + crop.y());
}

// ---- Ajustar bordes

struct SceneCase
{
    const char* name;
    Conditions filmed;
};

class EdgesFoundTest : public ::testing::TestWithParam<SceneCase>
{ };

TEST_P(EdgesFoundTest, OneTapSetsTheCropToTheChequeThenTheNudgesAndTheUndoGoOnFromThere)
{
    CaptureHarness h;
    h.filming = GetParam().filmed;
    TrunelGetCheque* s = h.push();
    h.startCamera();
    EXPECT_FALSE(ui(s).btnAjustar->isVisible()) << "nothing taken yet";
    h.take();
    const CropGeometry guide = CropGeometry::forArea(ui(s).imageHolder->unitWidth(), ui(s).imageHolder->unitHeight());
    ASSERT_EQ(s->cropState(), guide) << "without a tap the crop stays at the guide";
    ASSERT_TRUE(ui(s).btnAjustar->isVisible());

    CaptureHarness::tap(ui(s).btnAjustar);
    const QRect found = s->cropState().crop();
    expectWithin2Percent(found, truthInTake(h, s, GetParam().filmed));
    expectCropShown(s);
    EXPECT_TRUE(ui(s).lbMsj->text().isEmpty());

    // This search starts with the crop already on the cheque instead of at the guide, so an equal
    // result shows that it doesn't drift with the crop it starts from.
    CaptureHarness::tap(ui(s).btnAjustar);
    EXPECT_EQ(s->cropState().crop(), found) << "a second tap finds the same edges";

    CaptureHarness::tap(ui(s).btn_X1);
    CaptureHarness::tap(ui(s).btn_Y2);
    // One nudge moves the left edge in by 2, the other the bottom edge up by 3: a 400x200 crop at
    // (100, 50) becomes 398x197 at (102, 50).
    EXPECT_EQ(s->cropState().crop(), found.adjusted(2, 0, 0, -3)) << "the nudges fine-tune the found crop";
    expectCropShown(s);

    // One tap takes back both searches and both nudges at once, rather than step by step.
    CaptureHarness::tap(ui(s).imgVolver);
    EXPECT_EQ(s->cropState(), guide) << "the undo brings back the guide's crop";
    EXPECT_FALSE(ui(s).btnAjustar->isVisible());
}

// The case name becomes part of the test's name, so it must be unique in the table and hold no
// spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Scenes, EdgesFoundTest,
    ::testing::Values(SceneCase {"Plain", plain}, SceneCase {"MovedAndSmaller", plain.moved(0.05, -0.04).scaled(0.75)},
        SceneCase {"TurnedBy3OnClutter", plain.scaled(0.75).turned(3).onClutter()},
        SceneCase {"PartlyPastTheGuide", plain.moved(-0.02, 0.015)}),
    [](const auto& info) { return std::string(info.param.name); });

class EdgesNotFoundTest : public ::testing::TestWithParam<SceneCase>
{ };

TEST_P(EdgesNotFoundTest, TheScreenAsksToStraightenTheChequeAndLeavesTheCropAsItWas)
{
    CaptureHarness h;
    h.filming = GetParam().filmed;
    TrunelGetCheque* s = h.push();
    h.startCamera();
    h.take();
    // Nudged off the guide first, otherwise a failed search that reset the crop to the guide would
    // look the same as one that left it alone.
    CaptureHarness::tap(ui(s).btn_X2);
    const CropGeometry nudged = s->cropState();

    CaptureHarness::tap(ui(s).btnAjustar);
    EXPECT_EQ(s->cropState(), nudged);
    EXPECT_TRUE(ui(s).lbMsj->isVisible());
    EXPECT_EQ(ui(s).lbMsj->text(), QStringLiteral("Enderece el cheque dentro de la guía"));
    expectCropShown(s);

    // Trimmed by hand, accepted: the message has served, and the next side starts without it.
    h.filming = plain;
    // The picture accepted here is still the one taken of the case's scene; the new conditions
    // wait for the next camera made. If the look at it raises a warning, the side has to be kept
    // before the back comes up.
    h.accept();
    if (s->warningShown())
        CaptureHarness::tap(ui(s).btnConservar);
    h.stepFrames();
    EXPECT_FALSE(s->capturingFront());
    EXPECT_TRUE(ui(s).lbMsj->text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Scenes, EdgesNotFoundTest,
    ::testing::Values(SceneCase {"TurnedBy10", plain.scaled(0.7).turned(10)},
        SceneCase {"TurnedByMinus10", plain.scaled(0.7).turned(-10)},
        SceneCase {"NoCheque", plain.onClutter().withoutCheque()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EdgesLogTest, TheOutcomeGoesToTheScreensLog)
{
    // Declared before the harness, so it is there while the screen is built and outlives it.
    LogCapture log;
    CaptureHarness h;
    h.filming = plain.scaled(0.7).turned(10);
    TrunelGetCheque* s = h.push();
    h.startCamera();
    h.take();
    CaptureHarness::tap(ui(s).btnAjustar);
    EXPECT_TRUE(log.anyContains(u"ovrana.screens: edges of the front")) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.anyContains(u"turned")) << log.lines().join(u'\n').toStdString();
}

// ---- the look at an accepted side

struct WarningCase
{
    const char* name;
    Conditions filmed;
    const char16_t* warning;
};

class SideWarningTest : public ::testing::TestWithParam<WarningCase>
{ };

// A side found wanting asks before it goes on; kept, it goes on exactly as a clean side does.
TEST_P(SideWarningTest, AFlaggedSideIsWarnedOfAndKeptGoesOnToTheBack)
{
    const WarningCase& c = GetParam();
    CaptureHarness h;
    h.filming = c.filmed;
    TrunelGetCheque* s = h.push();
    h.startCamera();
    h.take();
    h.accept();
    ASSERT_TRUE(s->warningShown());
    EXPECT_TRUE(ui(s).avisoLado->isVisible());
    EXPECT_EQ(ui(s).lbAviso->text(), QString::fromUtf16(c.warning));
    EXPECT_TRUE(ui(s).btnTomarDeNuevo->isVisible());
    EXPECT_TRUE(ui(s).btnConservar->isVisible());
    EXPECT_EQ(ui(s).lbPaso->text(), captureHint(CaptureStep::Checked, true));
    // The casts give the braced list a single element type, which the loop needs to deduce it from
    // widgets of different classes.
    for (QWidget* w : {static_cast<QWidget*>(ui(s).imgCortar), static_cast<QWidget*>(ui(s).imgVolver),
             static_cast<QWidget*>(ui(s).btn_X1), static_cast<QWidget*>(ui(s).btnAjustar)})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString() << ": only the two choices are offered";
    EXPECT_TRUE(s->capturingFront()) << "nothing goes on before the choice";
    h.accept();
    EXPECT_TRUE(s->capturingFront()) << "the hidden accept does nothing";

    // Held before the choice, while the front is still the side in hand. The crop is never nudged
    // in this test, so its size can still be compared after the screen has moved on.
    const QImage cut = s->pictures().cutPicture();
    CaptureHarness::tap(ui(s).btnConservar);
    EXPECT_FALSE(s->warningShown());
    EXPECT_FALSE(ui(s).avisoLado->isVisible());
    EXPECT_FALSE(s->capturingFront());
    EXPECT_EQ(ui(s).lbCheque->text(), QStringLiteral("DORSO"));
    ASSERT_TRUE(s->pictures().front().has_value());
    // The accepted front is an optional holding JPEG bytes; the assertion above must stop the test
    // when it is empty, as it is dereferenced here.
    const QImage sent = QImage::fromData(*s->pictures().front(), "JPEG");
    EXPECT_EQ(sent.size(), QSize(673, 302)) << "the kept side is sent as any side is";
    EXPECT_EQ(cut.size(), s->cropState().crop().size()) << "the check looked at the crop before it was scaled";
}

// SmallInTheGuide is flagged because the test never taps btnAjustar, so the crop stays at the
// guide around a shrunken cheque. With two findings the sentences are joined by a space, blur
// before darkness, and the exact comparison fixes that order.
INSTANTIATE_TEST_SUITE_P(Scenes, SideWarningTest,
    ::testing::Values(WarningCase {"Blurred", plain.blurred(2), u"La imagen parece borrosa."},
        WarningCase {"Dark", plain.exposed(-2), u"La imagen está muy oscura."},
        WarningCase {"Bright", plain.exposed(1.5), u"La imagen está muy clara."},
        WarningCase {"SmallInTheGuide", plain.scaled(0.6), u"El cheque ocupa poco del recorte."},
        WarningCase {
            "BlurredAndDark", plain.blurred(2).exposed(-2), u"La imagen parece borrosa. La imagen está muy oscura."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SideWarningChoiceTest, TakeAgainReturnsToTheLiveViewForThatSide)
{
    CaptureHarness h;
    TrunelGetCheque* s = h.push();
    h.captureSide(); // a clean front
    ASSERT_FALSE(s->warningShown()) << "a clean side shows no warning";
    ASSERT_FALSE(s->capturingFront());
    h.stepFrames();
    h.filming = plain.blurred(2);
    h.startCamera();
    h.take();
    h.accept();
    ASSERT_TRUE(s->warningShown());
    // A copy, to compare with after the back is taken again.
    const auto front = s->pictures().front();

    CaptureHarness::tap(ui(s).btnTomarDeNuevo);
    h.stepFrames();
    EXPECT_FALSE(s->warningShown());
    EXPECT_FALSE(ui(s).avisoLado->isVisible());
    EXPECT_FALSE(s->capturingFront()) << "still the back";
    EXPECT_EQ(ui(s).lbCheque->text(), QStringLiteral("DORSO"));
    EXPECT_EQ(s->step(), CaptureStep::Framing);
    ASSERT_NE(s->liveView(), nullptr);
    EXPECT_TRUE(s->liveView()->isVisible());
    EXPECT_TRUE(ui(s).imgTomar->isVisible());
    EXPECT_FALSE(ui(s).imgCortar->isVisible());
    EXPECT_EQ(s->cropState(), CropGeometry::forArea(ui(s).imageHolder->unitWidth(), ui(s).imageHolder->unitHeight()));
    EXPECT_EQ(s->pictures().front(), front) << "the front stays as accepted";

    ASSERT_NE(camera(s), nullptr);
    // The live view already has its camera, so changing h.filming would come too late; the
    // conditions go to the camera itself, and a frame must follow for the take to show them.
    h.camera->setConditions(plain); // the clerk holds the phone steady this time
    h.camera->deliverFrame();
    h.take();
    EXPECT_TRUE(ui(s).btn_X1->isVisible()) << "the trimming controls are back";
    h.accept();
    EXPECT_FALSE(s->warningShown()) << "the clean back taken again shows no warning";
    EXPECT_TRUE(ui(s).btnGuardar->isVisible());
    EXPECT_EQ(s->step(), CaptureStep::Ready);
}

TEST(SideWarningChoiceTest, TheBackKeyWhileTheWarningShowsLeavesTheScreen)
{
    CaptureHarness h;
    h.filming = plain.exposed(-2);
    h.push();
    h.captureSide();
    TrunelGetCheque* s = h.screen();
    ASSERT_TRUE(s->warningShown());
    QTest::keyClick(s, Qt::Key_Back);
    // Compares pointers without touching the old screen, which may be gone by now. screen() gives
    // null when the active view is of another class, and that passes too.
    EXPECT_NE(h.screen(), s);
}

} // namespace
