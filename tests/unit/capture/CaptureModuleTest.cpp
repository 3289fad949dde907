/*
 * Checks the capture side first with files that give no backend, then with the installed module.
 * All tests here share the module state of the process, so their order counts: the failing files
 * must be tried before a load succeeds. Each part is checked through its public calls, namely the
 * camera, the display and the JPEG encoder.
 */
#include <QImage>

#include <gtest/gtest.h>

#include "platform/capture/CaptureModule.h"
#include "platform/device/Camera.h"
#include "platform/device/SyntheticCamera.h"
#include "platform/device/VideoDisplay.h"
#include "platform/media/JpegEncoder.h"

using platform::capture::CaptureModule;
using namespace platform::device;

// The module is loaded once per process and stays: the cases without it come first, and each
// steps aside when an earlier test of the same run already loaded it.

namespace {

// Where the module is found when no test points elsewhere; each test reads it before it does.
const QString& installedModule()
{
    // The static keeps the name seen at the first call, so that call must come before any
    // setFileName(); later calls return the same name even when another file is set.
    static const QString file = CaptureModule::fileName();
    return file;
}

struct MissingCase
{
    const char* name;
    QString file;
    const char* why; // part of the load error
};

TEST(CaptureModuleTest, WithoutAUsableModuleTheCaptureSideIsEmptyButWorks)
{
    (void)installedModule();
    // The files fail in different ways: one does not exist, one lacks the module's entry, and the
    // entry of the last returns null for the version asked.
    const std::vector<MissingCase> cases {
        {"missing file", QStringLiteral("/nonexistent/libtrunel_capture.so"), "/nonexistent/libtrunel_capture.so"},
        {"another library", QStringLiteral(TRUNEL_TEST_NOT_A_MODULE), "is no capture module"},
        {"built for other interfaces", QStringLiteral(TRUNEL_TEST_OTHER_VERSION_MODULE), "built for other interfaces"},
    };
    for (const MissingCase& c : cases) {
        // setFileName() refuses once a module is loaded, and with a backend present none of the
        // checks below would hold.
        if (!CaptureModule::setFileName(c.file))
            GTEST_SKIP() << "the module was loaded by an earlier test of this run";
        EXPECT_EQ(CaptureModule::backend(), nullptr) << c.name;
        EXPECT_TRUE(CaptureModule::loadError().contains(QString::fromLatin1(c.why)))
            << c.name << ": " << CaptureModule::loadError().toStdString();

        EXPECT_EQ(Camera::getCamera(Devices {}), nullptr) << c.name << ": no system camera";
        VideoDisplay display;
        display.resize(64, 32);
        SyntheticCamera standIn;
        // Even a synthetic camera yields no frame here: the display has no sink to give it, so
        // delivery fails and the widget stays black.
        display.attachCamera(&standIn);
        EXPECT_EQ(display.videoSink(), nullptr) << c.name;
        EXPECT_FALSE(standIn.deliverFrame()) << c.name << ": no frame can be made";
        EXPECT_FALSE(display.hasFrame()) << c.name;
        EXPECT_TRUE(display.currentFrame().isNull()) << c.name;
        EXPECT_EQ(display.grab().toImage().pixelColor(10, 10), QColor(Qt::black)) << c.name;
        QImage picture(64, 32, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        EXPECT_TRUE(platform::media::JpegEncoder(50).encode(picture).isEmpty()) << c.name << ": no JPEG file";
    }
}

TEST(CaptureModuleTest, TheInstalledModuleLoadsOnceAndStays)
{
    // Either the name can still be set, or an earlier test loaded this very file; a different
    // loaded module fails the test.
    ASSERT_TRUE(CaptureModule::setFileName(installedModule()) || CaptureModule::fileName() == installedModule());
    ASSERT_NE(CaptureModule::backend(), nullptr) << CaptureModule::loadError().toStdString();
    EXPECT_TRUE(CaptureModule::loadError().isEmpty());
    // Two calls give the same pointer, so asking again makes no second backend.
    EXPECT_EQ(CaptureModule::backend(), CaptureModule::backend());
    EXPECT_FALSE(CaptureModule::setFileName(QStringLiteral(TRUNEL_TEST_NOT_A_MODULE))) << "a loaded module stays";
    EXPECT_NE(CaptureModule::backend(), nullptr);

    QImage picture(64, 32, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    const QByteArray jpeg = platform::media::JpegEncoder(50).encode(picture);
    // FF D8 opens a JPEG file and FF D9 closes it, so a file cut short fails here.
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8") && jpeg.endsWith("\xFF\xD9"));
}

} // namespace
