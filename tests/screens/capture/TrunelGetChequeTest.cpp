#include <QTest>

#include <gtest/gtest.h>

#include "CaptureHarness.h"
#include "comp/CustomPopComponent.h"
#include "platform/device/VideoDisplay.h"
#include "valueObjects/VOCheques.h"

using namespace capture;

namespace {

// Compared whole with the alert's text, so a change of wording or accent on the screen must be
// made here too.
const QString cameraMessage = QStringLiteral("Problema con la Cámara. Por favor reinicie la aplicación");

// ---- guide, edges and nudges

struct TrimCase
{
    // Also becomes part of the GoogleTest test name, so it must be unique within the suite and use
    // only letters, digits and underscores; hence 900_5 for a width of 900.5.
    const char* name;
    double w;
    double h;
    // Object names, looked up with findChild, so renaming a button in the form breaks these cases
    // at run time and not at compile time.
    std::vector<const char*> nudges; // btn_ names, tapped in order after the take
    // Expected edges after the last nudge. A tap moves x1 or y1 inward by 2 and x2 or y2 inward by
    // 3: 900 by 400 starts at 31, 869, 10, 390, and one tap on each gives 33, 866, 12, 387, a crop
    // of 833 by 375.
    int x1, x2, y1, y2, squareW, squareH;
    // Set for cases whose last tap must change nothing; the checks of the cut picture and its
    // outline are then skipped.
    bool lastNudgeRefused = false; // the crop then stays as the last nudge that moved an edge left it
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures in place
// of the raw bytes of the struct.
void PrintTo(const TrimCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrimTest : public ::testing::TestWithParam<TrimCase>
{ };

TEST_P(TrimTest, EdgesAndCropFollowTheNudgesCutToWholeNumbers)
{
    const TrimCase c = GetParam();
    CaptureHarness h;
    TrunelGetCheque* s = h.push();
    // The size has to be in place before the camera starts, because the guide and the starting
    // edges are measured from the holder.
    ui(s).imageHolder->setUnitSize(c.w, c.h);
    h.startCamera();

    // The guide: a group W - 31 by H - 10 whose drawing is the first crop, 31 and 10 in from the edges.
    ASSERT_NE(s->liveView()->guide(), nullptr);
    EXPECT_DOUBLE_EQ(s->liveView()->guide()->unitWidth(), c.w - 31);
    EXPECT_DOUBLE_EQ(s->liveView()->guide()->unitHeight(), c.h - 10);
    const auto rects = s->liveView()->guide()->drawnRects();
    ASSERT_EQ(rects.size(), 2U) << "the outline, then the same rectangle filled";
    // The rectangle is W - 62 by H - 20, the margin taken off on both sides: 838 by 380 for a
    // holder of 900 by 400.
    EXPECT_EQ(rects[0], QRectF(31, 10, c.w - 62, c.h - 20));
    EXPECT_EQ(rects[1], rects[0]);

    h.take();
    for (const char* n : c.nudges)
        CaptureHarness::tap(s->findChild<QWidget*>(QString::fromLatin1(n)));

    const auto st = s->cropState();
    EXPECT_EQ(st.sizeWidth, static_cast<int>(c.w));
    EXPECT_EQ(st.x1, c.x1);
    EXPECT_EQ(st.x2, c.x2);
    EXPECT_EQ(st.y1, c.y1);
    EXPECT_EQ(st.y2, c.y2);
    EXPECT_EQ(st.squareW(), c.squareW);
    EXPECT_EQ(st.squareH(), c.squareH);
    // With no nudge tapped there is nothing here to compare, so the starting cases stop at the
    // edges and sizes above.
    if (!c.nudges.empty() && !c.lastNudgeRefused) {
        // The crop is cut from the taken picture at the edges, shown where it lies, inside its outline.
        EXPECT_EQ(st.startPoint(), QPoint(c.x1, c.y1));
        EXPECT_EQ(s->pictures().crop().size(), QSize(c.squareW, c.squareH));
        EXPECT_EQ(s->pictures().crop(), s->pictures().taken().copy(c.x1, c.y1, c.squareW, c.squareH));
        EXPECT_TRUE(ui(s).imageCrop->isVisible());
        // The crop widget is moved by the same x1 and y1 that were cut off, so the cut piece
        // covers the very spot it came from in the full picture.
        EXPECT_DOUBLE_EQ(ui(s).imageCrop->unitX(), ui(s).imageHolder->unitX() + c.x1);
        EXPECT_DOUBLE_EQ(ui(s).imageCrop->unitY(), ui(s).imageHolder->unitY() + c.y1);
        EXPECT_DOUBLE_EQ(ui(s).imageView->unitX(), ui(s).imageCrop->unitX());
        // The outline is drawn in the coordinates of its own widget, which already sits at the
        // crop, so it starts at 0, 0 and not at x1, y1.
        EXPECT_EQ(ui(s).imageView->drawnRects().at(0), QRectF(0, 0, c.squareW, c.squareH));
    }
}

// The last two cases are the lower limit. A holder of 66 by 21 gives edges 31 and 35; the first
// tap leaves 33 to 35, and the second would leave a width of 0, so it is refused and the crop
// stays 2 wide.
INSTANTIATE_TEST_SUITE_P(Cases, TrimTest,
    ::testing::Values(TrimCase {"900x400_start", 900, 400, {}, 31, 869, 10, 390, 838, 380},
        TrimCase {
            "900x400_one_tap_each", 900, 400, {"btn_X1", "btn_X2", "btn_Y1", "btn_Y2"}, 33, 866, 12, 387, 833, 375},
        TrimCase {"900x400_two_taps_each", 900, 400,
            {"btn_X1", "btn_X2", "btn_Y1", "btn_Y2", "btn_X1", "btn_X2", "btn_Y1", "btn_Y2"}, 35, 863, 14, 384, 828,
            370},
        TrimCase {
            "900x400_four_derecha", 900, 400, {"btn_X1", "btn_X1", "btn_X1", "btn_X1"}, 39, 869, 10, 390, 830, 380},
        TrimCase {"900_5_wide_start", 900.5, 400, {}, 31, 869, 10, 390, 838, 380},
        TrimCase {"900_5_wide_izquierda", 900.5, 400, {"btn_X2"}, 31, 866, 10, 390, 835, 380},
        // A crop of 1 by 1 cannot shrink: the nudge does nothing.
        TrimCase {"1x1_crop_stays", 63, 21, {"btn_X1", "btn_X2", "btn_Y1", "btn_Y2"}, 31, 32, 10, 11, 1, 1, true},
        TrimCase {"4_wide_crop_stops_at_2", 66, 21, {"btn_X1", "btn_X1"}, 33, 35, 10, 11, 2, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A nudge held down repeats its one step: the trim of a wide margin takes one press, not dozens.
TEST(CaptureScreenTest, ANudgeHeldDownRepeatsItsStep)
{
    CaptureHarness h;
    TrunelGetCheque* s = h.push();
    h.startCamera();
    h.take();
    QWidget* nudge = ui(s).btn_X1;
    EXPECT_TRUE(nudge->toolTip().contains(u"izquierdo")) << "it says which edge it moves";
    QTest::mousePress(nudge, Qt::LeftButton, {}, nudge->rect().center());
    // Waits out the delay before repeating starts and then six intervals. The check below asks for
    // far fewer steps than that, which leaves room for a slow machine.
    QTest::qWait(CaptureForm::nudgeRepeatDelayMs + 6 * CaptureForm::nudgeRepeatIntervalMs);
    QTest::mouseRelease(nudge, Qt::LeftButton, {}, nudge->rect().center());
    // Two steps would end at 35, so passing needs at least a third one, at 37.
    EXPECT_GT(s->cropState().x1, 31 + 2 * 2) << "more than one step for one press";
    // The left edge moves by 2, so an odd distance from 31 would mean that a repeat used another
    // step than a tap.
    EXPECT_EQ((s->cropState().x1 - 31) % 2, 0) << "each step the one of a tap";
}

// Going back from trimming restarts the camera for the same side: the edges return to their
// starting values, the crop outline and trim buttons go, and the label stays on the front.
TEST(CaptureScreenTest, ACameraStartAfterNudgesRestoresTheEdgesAndKeepsTheSide)
{
    CaptureHarness h;
    TrunelGetCheque* s = h.push();
    h.startCamera();
    h.take();
    for (QWidget* b : {ui(s).btn_X1, ui(s).btn_X2, ui(s).btn_Y1, ui(s).btn_Y2})
        CaptureHarness::tap(b);
    // Proves that the nudges took effect; otherwise the restored edges below would show nothing.
    ASSERT_EQ(s->cropState().x1, 33);

    CaptureHarness::tap(ui(s).imgVolver);
    auto st = s->cropState();
    EXPECT_EQ((std::array {st.x1, st.x2, st.y1, st.y2}), (std::array {31, 869, 10, 390}));
    EXPECT_TRUE(s->capturingFront());
    EXPECT_EQ(ui(s).lbCheque->text(), QStringLiteral("FRENTE"));
    EXPECT_FALSE(ui(s).imageView->hasDrawing());
    EXPECT_FALSE(ui(s).imgCortar->isVisible());
    EXPECT_TRUE(ui(s).imgTomar->isVisible());
    // Must be checked before frames are stepped, since the replacement live view is built on the
    // next one.
    EXPECT_EQ(s->liveView(), nullptr) << "the old live view is gone at once";
    h.stepFrames();
    ASSERT_NE(s->liveView(), nullptr) << "a new one comes on the next frame";
    EXPECT_TRUE(s->liveView()->isVisible());
    // Counts the children of the group itself, which also catches an old display that was dropped
    // from the screen's pointer but left in the widget tree.
    EXPECT_EQ(ui(s).grupo->findChildren<platform::device::VideoDisplay*>().size(), 1) << "one live view at a time";
}

TEST(CaptureScreenTest, TheCameraIsAskedForTheModeAndQualityAndFeedsTheLiveView)
{
    CaptureHarness h;
    TrunelGetCheque* s = h.push();
    EXPECT_EQ(h.camerasLookedUp, 0) << "the camera waits for a tap";
    h.startCamera();
    ASSERT_NE(camera(s), nullptr);
    const auto* cam = camera(s);
    // The request is ten times the 673 by 302 of the finished picture in each direction. The
    // camera grants a smaller mode of nearly the same shape, and the live view must then carry
    // frames of the granted size.
    EXPECT_EQ(cam->requestedMode(), (platform::device::CaptureMode {6730, 3020, 60}));
    EXPECT_EQ(cam->mode(), (platform::device::CaptureMode {1920, 862, 30})) << "the closest the camera offers";
    EXPECT_EQ(cam->quality().bandwidth, 0);
    EXPECT_EQ(cam->quality().quality, 100);
    ASSERT_NE(s->liveView(), nullptr);
    EXPECT_EQ(s->liveView()->video()->currentFrame().size(), QSize(1920, 862));
    EXPECT_FALSE(ui(s).alerta->isOpen());
}

// ---- steps of one cheque

TEST(CaptureScreenTest, AcceptingTheFrontTurnsToTheBackAndAcceptingTheBackLeavesOnlyTheSendButton)
{
    CaptureHarness h;
    TrunelGetCheque* s = h.push();
    EXPECT_TRUE(ui(s).imgEnfocar->isVisible());
    EXPECT_FALSE(ui(s).imgTomar->isVisible()) << "no take without a live view";
    EXPECT_FALSE(ui(s).btnGuardar->isVisible());
    EXPECT_EQ(ui(s).lbPaso->text(), captureHint(CaptureStep::Start, true));

    h.startCamera();
    EXPECT_EQ(ui(s).lbPaso->text(), captureHint(CaptureStep::Framing, true));
    h.take();
    EXPECT_EQ(ui(s).lbPaso->text(), captureHint(CaptureStep::Trimming, true));
    h.accept();
    EXPECT_EQ(ui(s).lbPaso->text(), captureHint(CaptureStep::Framing, false));
    // The comparison above uses the same function as the screen, so this one makes sure the text
    // really names the back.
    EXPECT_TRUE(ui(s).lbPaso->text().contains(u"DORSO"));
    EXPECT_EQ(ui(s).lbCheque->text(), QStringLiteral("DORSO"));
    EXPECT_FALSE(s->capturingFront());
    EXPECT_TRUE(ui(s).imgTomar->isVisible());
    EXPECT_TRUE(ui(s).imgEnfocar->isVisible());
    EXPECT_FALSE(ui(s).imgCortar->isVisible());
    h.stepFrames();
    EXPECT_NE(s->liveView(), nullptr) << "the camera restarts for the back";

    // The camera was restarted by accepting the front and not by startCamera, so the test itself
    // delivers a frame for the next take.
    h.camera->deliverFrame();
    h.take();
    EXPECT_EQ(ui(s).lbPaso->text(), captureHint(CaptureStep::Trimming, false));
    h.accept();
    EXPECT_EQ(ui(s).lbPaso->text(), captureHint(CaptureStep::Ready, false));
    EXPECT_EQ(ui(s).lbCheque->text(), QStringLiteral(""));
    EXPECT_TRUE(ui(s).btnGuardar->isVisible());
    EXPECT_TRUE(ui(s).btnGuardar->isEnabled());
    EXPECT_TRUE(ui(s).lbResumen->isVisible()) << "the cheque being sent";
    // The live view still exists at this point and is hidden like the trim and camera controls, so
    // it can stand in the same list.
    for (QWidget* w :
        std::initializer_list<QWidget*> {ui(s).imgCortar, ui(s).imgVolver, ui(s).btn_X1, ui(s).btn_X2, ui(s).btn_Y1,
            ui(s).btn_Y2, ui(s).imgTomar, ui(s).imgEnfocar, ui(s).imageHolder, ui(s).imageCrop, s->liveView()})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_FALSE(ui(s).imageView->hasDrawing());
    ASSERT_TRUE(s->pictures().front() && s->pictures().back());
}

// The order of the values matters: the back key test uses >= to decide which actions lead up to a
// step.
enum class Step { Opened, CameraRunning, Taken, Trimmed, Preview, FrontAccepted, BackAccepted };

class BackKeyTest : public ::testing::TestWithParam<Step>
{ };

TEST_P(BackKeyTest, TheBackKeyReturnsToTheScreenBelowFromEveryStep)
{
    CaptureHarness h;
    // Pushed by hand and not with h.push(), so that a screen lies below for the back key to return
    // to.
    h.app->navigator().pushView<TrunelGetCheque>(datosCheque()); // over the sign-in screen
    h.stepFrames(2);
    TrunelGetCheque* s = h.screen();
    const Step step = GetParam();
    if (step >= Step::CameraRunning)
        h.startCamera();
    // The two accepted steps are left out because they do their own take further down; Trimmed and
    // Preview come after Taken and need this one.
    if (step >= Step::Taken && step != Step::FrontAccepted && step != Step::BackAccepted)
        h.take();
    if (step == Step::Trimmed)
        CaptureHarness::tap(ui(s).btn_Y2);
    if (step == Step::Preview) {
        CaptureHarness::tap(ui(s).imageView);
        ASSERT_EQ(s->currentState(), QStringLiteral("Previa"));
    }
    if (step >= Step::FrontAccepted) {
        h.take();
        h.accept();
    }
    if (step == Step::BackAccepted) {
        // Captures and accepts the back, which is why the send button shows right after it.
        h.captureSide();
        ASSERT_TRUE(ui(s).btnGuardar->isVisible());
    }
    // Read before the key press, so that only a request made by leaving the screen counts. The
    // QPointer turns null when the screen is destroyed, which a raw pointer could not show.
    const int reclaims = h.services.reclaimMemoryRequests();
    QPointer<TrunelGetCheque> left(s);

    // The pointer s is only compared after this, not dereferenced, since the screen is on its way
    // to being deleted.
    QTest::keyClick(s, Qt::Key_Back);
    EXPECT_EQ(h.app->navigator().length(), 1);
    EXPECT_NE(h.app->navigator().activeView(), s);
    EXPECT_GT(h.services.reclaimMemoryRequests(), reclaims);

    // Once left, the screen hears no more keys.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(left.isNull());
    // The second press goes to the sign-in screen; a length still at 1 shows that no leftover
    // handler pops another view.
    QTest::keyClick(h.app->navigator().activeView(), Qt::Key_Back);
    EXPECT_EQ(h.app->navigator().length(), 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, BackKeyTest,
    ::testing::Values(Step::Opened, Step::CameraRunning, Step::Taken, Step::Trimmed, Step::Preview, Step::FrontAccepted,
        Step::BackAccepted));

TEST(CaptureScreenTest, OtherKeysAreIgnored)
{
    CaptureHarness h;
    TrunelGetCheque* s = h.push();
    QTest::keyClick(s, Qt::Key_A);
    EXPECT_EQ(h.app->navigator().activeView(), s);
}

TEST(CaptureScreenTest, WithoutACameraEveryStartSaysSoAndNoPictureIsTaken)
{
    CaptureHarness h(false);
    TrunelGetCheque* s = h.push();
    for (int start = 0; start < 2; ++start) {
        // Closed before each start, so an open alert proves that this start raised it and not the
        // one before.
        ui(s).alerta->close();
        h.startCamera();
        EXPECT_TRUE(ui(s).alerta->isOpen()) << "start " << start;
        EXPECT_EQ(ui(s).alerta->texto->text(), cameraMessage);
        EXPECT_NE(s->liveView(), nullptr) << "the live view is there, empty";
        EXPECT_EQ(s->liveView()->video()->camera(), nullptr);
        EXPECT_EQ(s->step(), CaptureStep::CameraFailed);
    }
    EXPECT_EQ(h.camerasLookedUp, 2);

    EXPECT_FALSE(ui(s).imgTomar->isEnabled());
    // Tries a take although the button is disabled: a press must neither fill the taken picture
    // nor move on to trimming.
    h.take();
    EXPECT_TRUE(s->pictures().taken().isNull()) << "no black picture to trim and send";
    EXPECT_FALSE(ui(s).imgCortar->isVisible());
    EXPECT_FALSE(s->pictures().front());
}

// ---- preview

TEST(CaptureScreenTest, ATapOnThePictureBeforeTheFirstTakeDoesNothing)
{
    CaptureHarness h;
    TrunelGetCheque* s = h.push();
    h.startCamera();
    CaptureHarness::tap(ui(s).imageView);
    EXPECT_EQ(s->currentState(), QStringLiteral("State1"));
    EXPECT_FALSE(s->pictures().front());
}

// Follows the two pictures kept apart here: the crop, which the preview shows at its own size, and
// the JPEG of the side, which is encoded at 673 by 302.
TEST(CaptureScreenTest, APreviewShowsTheCropAsItIsAndLeavesTheSentPicturesScaled)
{
    CaptureHarness h;
    TrunelGetCheque* s = h.push();
    h.startCamera();
    h.take();
    // The front's JPEG exists right after the take, before it is accepted. Copying it now gives
    // the later comparison fixed bytes.
    const QByteArray frontAtTake = *s->pictures().front();
    CaptureHarness::tap(ui(s).btn_X1);

    CaptureHarness::tap(ui(s).imageView);
    EXPECT_EQ(s->currentState(), QStringLiteral("Previa"));
    EXPECT_TRUE(ui(s).imgPrevia->isVisible());
    EXPECT_FALSE(ui(s).grupo->isVisible()) << "the capture groups make way";
    // One tap on the left edge narrows the crop from 838 to 836.
    EXPECT_EQ(ui(s).imgPrevia->bitmapFill().size(), QSize(836, 380)) << "the crop, unscaled";
    EXPECT_EQ(*s->pictures().front(), frontAtTake) << "the side's picture is not replaced";

    CaptureHarness::tap(ui(s).imgPrevia);
    EXPECT_EQ(s->currentState(), QStringLiteral("State1"));
    EXPECT_TRUE(ui(s).grupo->isVisible());
    // The crop is not back at the moment the preview closes, so a frame has to pass before it is
    // checked.
    h.stepFrames();
    EXPECT_EQ(s->pictures().crop().size(), QSize(836, 380)) << "the crop is drawn again on the next frame";
    EXPECT_TRUE(ui(s).imageCrop->isVisible());

    // After the back is accepted a preview still leaves the back's picture at 673 by 302.
    h.accept();
    h.captureSide();
    CaptureHarness::tap(ui(s).imageView);
    ASSERT_TRUE(s->pictures().back());
    EXPECT_EQ(QImage::fromData(*s->pictures().back(), "JPEG").size(), QSize(673, 302));
}

// ---- the pictures

// The quantisation table of a JPEG file (the first DQT segment), in file order.
std::vector<int> firstQuantTable(const QByteArray& jpeg)
{
    // Starts behind the two bytes of SOI and goes from segment to segment; the bound keeps the
    // marker and length bytes inside the data.
    for (qsizetype i = 2; i + 4 < jpeg.size();) {
        // A segment must begin with 0xFF. Anything else ends the search with an empty table, which
        // the caller reports as a failed size check.
        if (static_cast<quint8>(jpeg[i]) != 0xFF)
            return {};
        const auto marker = static_cast<quint8>(jpeg[i + 1]);
        // The length is big-endian and counts its own two bytes but not the marker.
        const int length = (static_cast<quint8>(jpeg[i + 2]) << 8) | static_cast<quint8>(jpeg[i + 3]);
        if (marker == 0xDB) {
            std::vector<int> table;
            // The table begins at i + 5, after the marker, the length and one byte holding
            // precision and table number. Entries are read as 8 bits each, and data that ends
            // early gives a shorter table.
            for (int k = 0; k < 64 && i + 5 + k < jpeg.size(); ++k)
                table.push_back(static_cast<quint8>(jpeg[i + 5 + k]));
            return table;
        }
        // Two marker bytes plus the length lead to the next segment: a 16-byte segment at 2 is
        // followed by one at 20.
        i += 2 + length;
    }
    return {};
}

struct PictureCase
{
    const char* name;
    double w;
    double h;
    // Follows from the holder as w - 62 by h - 20, so 262 by 120 gives 200 by 100.
    QSize crop;
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

class PictureTest : public ::testing::TestWithParam<PictureCase>
{ };

// Shows that size and quality of the output do not depend on the crop: even a single pixel is
// scaled up to 673 by 302. Both sides are captured and then checked in the same way.
TEST_P(PictureTest, EachSideIsACompleteJpegOf673By302AtQuality50WhateverTheCrop)
{
    const PictureCase c = GetParam();
    CaptureHarness h;
    TrunelGetCheque* s = h.push();
    ui(s).imageHolder->setUnitSize(c.w, c.h);
    h.startCamera();
    h.take();
    // Confirms that the case really produces its crop before the output is judged.
    ASSERT_EQ(s->cropState().crop().size(), c.crop);
    h.acceptKeeping(); // a crop this small is warned of, and kept
    h.startCamera();
    h.take();
    h.acceptKeeping();

    for (const auto& picture : {s->pictures().front(), s->pictures().back()}) {
        ASSERT_TRUE(picture);
        const QByteArray& jpeg = *picture;
        EXPECT_TRUE(jpeg.startsWith("\xFF\xD8")) << "starts with SOI";
        EXPECT_TRUE(jpeg.endsWith("\xFF\xD9")) << "ends with EOI";
        const QImage decoded = QImage::fromData(jpeg, "JPEG");
        EXPECT_EQ(decoded.size(), QSize(673, 302));
        // At quality 50 the luminance table is the standard one unscaled (16 11 12 14 12 10 16 14 ...).
        const std::vector<int> q = firstQuantTable(jpeg);
        ASSERT_GE(q.size(), 8U);
        // Quality 50 is a scale of 100 percent, so the entries keep their standard values. They
        // are in the zigzag order of the file, which is why 12 and 14 follow 11 and not the rest
        // of the first row.
        EXPECT_EQ(std::vector<int>(q.begin(), q.begin() + 8), (std::vector<int> {16, 11, 12, 14, 12, 10, 16, 14}));
    }
}

INSTANTIATE_TEST_SUITE_P(Crops, PictureTest,
    ::testing::Values(PictureCase {"crop_838x380", 900, 400, {838, 380}},
        PictureCase {"crop_200x100", 262, 120, {200, 100}}, PictureCase {"crop_1x1", 63, 21, {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureScreenTest, ThePictureShowsWhatTheCameraFilmedInsideTheGuide)
{
    CaptureHarness h;
    TrunelGetCheque* s = h.push();
    h.startCamera();
    h.take();
    const QImage front = QImage::fromData(*s->pictures().front(), "JPEG");
    // The sample cheque is light green on a dark desk; the guide frames the cheque.
    const QColor centre = front.pixelColor(336, 151);
    EXPECT_GT(centre.lightness(), 180);
    EXPECT_GT(centre.green(), centre.red());
}

// ---- the cheque record

TEST(CaptureScreenTest, TheRecordIsFilledFromTheChequeData)
{
    resetStore(QStringLiteral("N"));
    CaptureHarness h;
    TrunelGetCheque* s = h.push(
        datosCheque(QStringLiteral("01020304551234567890"), QStringLiteral("87654321"), 100.5, QStringLiteral("96")));
    h.startCamera();
    h.take();
    const auto c = s->cheque();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->fe_depost_cheq(), std::optional<QString>(QStringLiteral("")));
    EXPECT_EQ(c->nu_serial_cheq(), QStringLiteral("87654321"));
    EXPECT_EQ(c->co_banco(), QStringLiteral("0102"));
    EXPECT_EQ(c->co_ofic_cta_cheq(), QStringLiteral("0304"));
    EXPECT_EQ(c->nu_dig_ctrl_cta_cheq(), QStringLiteral("55"));
    EXPECT_EQ(c->nu_cta_cheq(), QStringLiteral("1234567890"));
    EXPECT_DOUBLE_EQ(c->mo_cheq(), 100.5);
    EXPECT_EQ(c->nu_cmc7_orignl(), QStringLiteral("000"));
    EXPECT_EQ(c->tx_tipo_cheq(), QStringLiteral("96"));
    EXPECT_EQ(c->st_captra_cheq(), QStringLiteral("M"));
    EXPECT_EQ(c->st_cheq(), QStringLiteral("2"));
    EXPECT_EQ(c->tx_dna_cheq(), std::optional<QString>(QStringLiteral("")));
    EXPECT_EQ(c->st_conclc_cheq(), QStringLiteral("0"));
    EXPECT_EQ(c->st_entrga_cheq(), QStringLiteral("0"));
    EXPECT_EQ(c->tx_serial_disco(), QStringLiteral("02:00:5e:10:00:01"));
    // These fields must have no value; an empty string would fail here.
    for (const auto& unset : {c->nu_relacn_cheq(), c->tx_devolc_cheq(), c->nu_depost_cheq(), c->co_devolc_cheq(),
             c->st_compsc_cheq(), c->co_modelo_movil(), c->co_escaner(), c->co_motivo_rechzo(), c->fe_digitl_cheq(),
             c->tx_motivo_rechzo(), c->in_origen_captra()})
        EXPECT_FALSE(unset.has_value());
    EXPECT_TRUE(c->usuario().isNullish());
    EXPECT_TRUE(c->resultado().isNullish());
    EXPECT_EQ(c->nu_seq_cheq(), 0);
    EXPECT_EQ(c->nu_seq_depost(), 0);

    // Every encoding step makes a new record with the same values.
    h.accept();
    // The first record is still held in c and read on the next line, so the comparison is between
    // two live objects and not a reused address.
    EXPECT_NE(s->cheque(), c);
    EXPECT_EQ(s->cheque()->nu_cta_cheq(), c->nu_cta_cheq());
}

TEST(CaptureScreenTest, TheNoDataCaptureGivesEmptyPartsAndAnAmountOfZero)
{
    resetStore();
    CaptureHarness h;
    TrunelGetCheque* s = h.push(noDataCheque());
    h.startCamera();
    h.take();
    const auto c = s->cheque();
    // A part cut from an empty account is an empty string, not a missing value.
    for (const auto& empty :
        {c->co_banco(), c->co_ofic_cta_cheq(), c->nu_dig_ctrl_cta_cheq(), c->nu_cta_cheq(), c->nu_serial_cheq()})
        EXPECT_EQ(empty, std::optional<QString>(QStringLiteral("")));
    EXPECT_EQ(c->mo_cheq(), 0);
    EXPECT_EQ(c->tx_tipo_cheq(), QStringLiteral("90"));
}

// The split stops where the digits end: 010203 gives 0102, then 03, and nothing is left for the
// control digits.
TEST(CaptureScreenTest, AShortAccountGivesShorterParts)
{
    resetStore();
    CaptureHarness h;
    TrunelGetCheque* s = h.push(datosCheque(QStringLiteral("010203")));
    h.startCamera();
    h.take();
    EXPECT_EQ(s->cheque()->co_banco(), QStringLiteral("0102"));
    EXPECT_EQ(s->cheque()->co_ofic_cta_cheq(), QStringLiteral("03"));
    EXPECT_EQ(s->cheque()->nu_dig_ctrl_cta_cheq(), std::optional<QString>(QStringLiteral("")));
}

// Only a capital S gives status 3. A small s, an N or a missing value falls back to 2.
TEST(CaptureScreenTest, TheAutomaticApprovalFlagSetsTheChequeStatus)
{
    const std::vector<std::pair<platform::model::Value, QString>> cases {
        {QStringLiteral("S"), QStringLiteral("3")},
        {QStringLiteral("N"), QStringLiteral("2")},
        {QStringLiteral("s"), QStringLiteral("2")},
        {platform::model::Value(), QStringLiteral("2")},
    };
    for (const auto& [flag, status] : cases) {
        resetStore();
        // Set after the reset and before the screen exists, so the record built at the take sees
        // this case's flag.
        ParameterManager::getInstance().setParameter(QStringLiteral("in_aprobc_automt"), flag);
        CaptureHarness h;
        TrunelGetCheque* s = h.push();
        h.startCamera();
        h.take();
        EXPECT_EQ(s->cheque()->st_cheq(), status) << flag.describe().toStdString();
    }
    // The parameter manager is shared by the whole process, so the flag is cleared for the tests
    // that run later.
    resetStore();
}

} // namespace
