/*
 * Checks how a wanted capture mode is matched against the modes on offer, and how a synthetic
 * camera hands its painted scene to a display. A test attaches the camera to a VideoDisplay, calls
 * deliverFrame() to push a picture through, and reads it back with currentFrame(). Expected
 * pictures are painted afresh at the same size and conditions, so the comparison needs no image
 * files. Filming conditions are also read from text, and a hook in Devices is shown to decide
 * which camera is handed out.
 */
#include <gtest/gtest.h>

#include "platform/device/SyntheticCamera.h"
#include "platform/device/VideoDisplay.h"

using namespace platform::device;

namespace {

struct ModeCase
{
    const char* name;
    std::vector<CaptureMode> offered;
    CaptureMode wanted;
    // Holds nullopt when no mode can be chosen, as with an empty offer.
    std::optional<CaptureMode> chosen;
};

TEST(CameraTest, TheClosestModeIsTheNearestSizeThenTheNearestRate)
{
    const CaptureMode want {6730, 3020, 60};
    // Size is settled before rate: in the second row the rates are equal and 3840x2160 wins on
    // size, in the third the sizes are equal and 60 wins on rate. For 673x302, 640x480 is off by
    // 33 and 178, while 320x240 is off by 353 and 62.
    const std::vector<ModeCase> cases {
        {"none offered", {}, want, std::nullopt},
        {"largest is nearest", {{640, 480, 30}, {1920, 1080, 30}, {3840, 2160, 30}}, want,
            CaptureMode {3840, 2160, 30}},
        {"same size, nearer rate", {{1920, 1080, 30}, {1920, 1080, 60}, {1920, 1080, 15}}, want,
            CaptureMode {1920, 1080, 60}},
        {"exact", {{640, 480, 30}, {6730, 3020, 60}}, want, want},
        {"smaller request", {{320, 240, 30}, {640, 480, 30}, {1280, 720, 30}}, {673, 302, 30},
            CaptureMode {640, 480, 30}},
    };
    for (const ModeCase& c : cases)
        EXPECT_EQ(closestMode(c.offered, c.wanted), c.chosen) << c.name;
}

TEST(CameraTest, TheSyntheticCameraFilmsIntoTheDisplayItIsAttachedToAndStopsWhenLetGo)
{
    SyntheticCamera camera;
    camera.setMode(6730, 3020, 60);
    // The request is brought down to 1920 wide with its proportions kept: 1920 * 3020 / 6730 =
    // 861.6, rounded to 862. The rate comes down from 60 to 30.
    EXPECT_EQ(camera.mode(), (CaptureMode {1920, 862, 30}));
    EXPECT_FALSE(camera.deliverFrame()) << "attached to nothing";

    auto display = std::make_unique<VideoDisplay>();
    EXPECT_FALSE(display->hasFrame());
    EXPECT_TRUE(display->currentFrame().isNull());
    display->attachCamera(&camera);
    ASSERT_TRUE(camera.deliverFrame());
    ASSERT_TRUE(display->hasFrame());
    const QImage frame = display->currentFrame();
    EXPECT_EQ(frame.size(), QSize(1920, 862));
    // The point is the middle of the 1920x862 frame, so it lies on the cheque and not on the desk.
    EXPECT_EQ(frame.pixelColor(960, 431).toRgb(), SyntheticCamera::sampleCheque({1920, 862}).pixelColor(960, 431))
        << "the frame carries the scene's pixels";

    // The display goes while the camera lives on, so the camera must not keep a pointer to it; the
    // next deliverFrame() would otherwise write to a destroyed sink.
    display.reset();
    EXPECT_EQ(camera.sink(), nullptr) << "a display that goes lets go of its camera";
    EXPECT_FALSE(camera.deliverFrame());
}

// The words the demo names its filming conditions with (TRUNEL_DEMO_SCENE).
TEST(CameraTest, TheSyntheticCameraReadsTheDemosFilmingConditions)
{
    using Conditions = SyntheticCamera::Conditions;
    const Conditions plain;
    const struct
    {
        const char* text;
        std::optional<Conditions> conditions;
    } cases[] = {
        {"", plain},
        {"plain", plain},
        {"turned10", plain.turned(10)},
        {"turned-3", plain.turned(-3)},
        {"blurred2", plain.blurred(2)},
        {"dark", plain.exposed(-2)},
        {"bright", plain.exposed(1.5)},
        {"exposed-1", plain.exposed(-1)},
        {"scaled0.7,turned10,clutter", plain.scaled(0.7).turned(10).onClutter()},
        {" moved0.05:-0.04 , scaled0.75 ", plain.moved(0.05, -0.04).scaled(0.75)},
        {"nocheque", plain.withoutCheque()},
        {"turned", std::nullopt},
        {"blurredx", std::nullopt},
        {"blurred-1", std::nullopt},
        {"scaled0", std::nullopt},
        {"moved0.1", std::nullopt},
        {"sideways", std::nullopt},
        {"turned10,", plain.turned(10)},
    };
    // Exact comparison of the doubles works because the text and the literals name the same
    // decimal numbers.
    const auto same = [](const Conditions& a, const Conditions& b) {
        return a.shift == b.shift && a.scale == b.scale && a.turnDegrees == b.turnDegrees && a.cluttered == b.cluttered
            && a.cheque == b.cheque && a.blurSigma == b.blurSigma && a.exposureStops == b.exposureStops;
    };
    for (const auto& c : cases) {
        const auto read = SyntheticCamera::conditionsNamed(QString::fromLatin1(c.text));
        // Fatal on a mismatch, because the next step dereferences both optionals.
        ASSERT_EQ(read.has_value(), c.conditions.has_value()) << c.text;
        if (read) {
            EXPECT_TRUE(same(*read, *c.conditions)) << c.text;
        }
    }
}

TEST(CameraTest, TheSyntheticCameraFilmsTheSceneUnderItsConditions)
{
    const auto turned = SyntheticCamera::Conditions().scaled(0.7).turned(10);
    SyntheticCamera camera(std::nullopt, turned);
    camera.setMode(6730, 3020, 60);
    VideoDisplay display;
    display.attachCamera(&camera);
    ASSERT_TRUE(camera.deliverFrame());
    EXPECT_EQ(
        display.currentFrame().convertToFormat(QImage::Format_RGB32), SampleScene::paint({1920, 862}, turned).picture);
    // The new conditions take effect on the next delivered frame, with no need to attach again or
    // set the mode anew.
    camera.setConditions({});
    ASSERT_TRUE(camera.deliverFrame());
    EXPECT_EQ(display.currentFrame().convertToFormat(QImage::Format_RGB32), SyntheticCamera::sampleCheque({1920, 862}));
    display.attachCamera(nullptr);
}

TEST(CameraTest, AnInstallationStandInTakesThePlaceOfTheSystemCamera)
{
    Devices devices;
    int made = 0;
    devices.camera = [&made]() -> std::unique_ptr<Camera> {
        ++made;
        return nullptr; // a device without a camera
    };
    // The null result is passed on as the answer: the factory is asked once, and no system camera
    // is tried in its place.
    EXPECT_EQ(Camera::getCamera(devices), nullptr);
    EXPECT_EQ(made, 1);
}

} // namespace
