/*
 * Tests the choice of a capture mode and the link between a camera and its display, without camera
 * hardware. A synthetic camera delivers frames one call at a time into the display it is attached
 * to, so the test decides when a frame exists. The last test replaces the camera through a factory
 * in Devices.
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
    std::optional<CaptureMode> chosen;
};

TEST(CameraTest, TheClosestModeIsTheNearestSizeThenTheNearestRate)
{
    const CaptureMode want {6730, 3020, 60};
    // In the last case 640 x 480 is 33 and 178 off the wanted size, while 320 x 240 is 353 and 62
    // off.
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
    // The width is held to 1920 and the height follows in proportion: 3020 * 1920 / 6730 is 861.6,
    // rounded to 862. The rate comes back as 30.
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
    EXPECT_EQ(frame.pixelColor(960, 431).toRgb(), SyntheticCamera::sampleCheque({1920, 862}).pixelColor(960, 431))
        << "the frame carries the scene's pixels";

    // The camera outlives the display here, so its sink would point at a destroyed object if the
    // display did not detach itself.
    display.reset();
    EXPECT_EQ(camera.sink(), nullptr) << "a display that goes lets go of its camera";
    EXPECT_FALSE(camera.deliverFrame());
}

TEST(CameraTest, AnInstallationStandInTakesThePlaceOfTheSystemCamera)
{
    Devices devices;
    // The count tells a factory that was asked and returned null from one that was never called.
    int made = 0;
    devices.camera = [&made]() -> std::unique_ptr<Camera> {
        ++made;
        return nullptr; // a device without a camera
    };
    EXPECT_EQ(Camera::getCamera(devices), nullptr);
    EXPECT_EQ(made, 1);
}

} // namespace
