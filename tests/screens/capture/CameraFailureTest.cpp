#include <QTimer>

#include <gtest/gtest.h>

#include "CaptureHarness.h"
#include "platform/device/VideoDisplay.h"
#include "support/LogCapture.h"

using namespace capture;
using platform::device::Camera;
using platform::device::CaptureMode;

namespace {

// A camera that can go wrong as a real one does: busy or denied when it is started, unplugged while
// it films, or started without a word and filming nothing. Its frames, when it gives any, are the
// synthetic camera's.
class FailingCamera final : public Camera
{
public:
    enum class When { Started, AfterAFrame, FilmsNothing };

    FailingCamera(When when, QString detail)
        : m_when(when)
        , m_detail(std::move(detail))
    { }

    [[nodiscard]] std::vector<CaptureMode> offeredModes() const override { return m_films.offeredModes(); }

    // A frame as the camera films it; false once it has failed, and always from one that films nothing.
    bool deliverFrame()
    {
        if (m_failed || m_when == When::FilmsNothing || !m_films.deliverFrame())
            return false;
        if (m_when == When::AfterAFrame)
            fail();
        return true;
    }

    void fail()
    {
        m_failed = true;
        emit failed(m_detail);
    }

protected:
    void applyMode(CaptureMode mode) override { m_films.setMode(mode.width, mode.height, mode.fps); }
    void applySink(QVideoSink* sink) override
    {
        m_films.attach(sink);
        if (sink && m_when == When::Started) // the system answers a moment after the start
            QTimer::singleShot(0, this, [this] { fail(); });
    }

private:
    platform::device::SyntheticCamera m_films;
    When m_when;
    QString m_detail;
    bool m_failed = false;
};

struct FailureCase
{
    const char* name;
    FailingCamera::When when;
    const char16_t* detail;
    bool framesAtAll; // the camera sends frames until it fails
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class CameraFailureTest : public ::testing::TestWithParam<FailureCase>
{ };

// Whatever way the camera goes wrong, the user reads the screen's camera message, and no picture is
// taken from a camera that gives none: the take button stays disabled and a tap on it does nothing.
TEST_P(CameraFailureTest, SaysSoAndTakesNoPicture)
{
    const FailureCase& c = GetParam();
    LogCapture log;
    FailingCamera* camera = nullptr;
    CaptureHarness h([&]() -> std::unique_ptr<Camera> {
        auto made = std::make_unique<FailingCamera>(c.when, QString::fromUtf16(c.detail));
        camera = made.get();
        return made;
    });
    TrunelGetCheque* s = h.push();
    CaptureHarness::tap(ui(s).imgEnfocar);
    h.stepFrames();
    ASSERT_NE(camera, nullptr);
    QCoreApplication::processEvents(); // the camera's own answer to the start
    if (c.framesAtAll) {
        EXPECT_TRUE(camera->deliverFrame());
    }
    EXPECT_FALSE(camera->deliverFrame()) << "nothing more comes";

    const bool fails = c.when != FailingCamera::When::FilmsNothing;
    EXPECT_EQ(ui(s).alerta->isOpen(), fails);
    if (fails) {
        EXPECT_EQ(ui(s).alerta->texto->text(), TrunelGetCheque::sinCamara);
        EXPECT_EQ(s->step(), CaptureStep::CameraFailed);
        EXPECT_TRUE(log.anyContains(QString::fromUtf16(c.detail))) << "the system's words go to the log";
    }
    EXPECT_TRUE(ui(s).imgTomar->isVisible());
    EXPECT_FALSE(ui(s).imgTomar->isEnabled());
    h.take();
    EXPECT_TRUE(s->pictures().taken().isNull());
    EXPECT_FALSE(s->pictures().front());
    EXPECT_FALSE(ui(s).imgCortar->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraFailureTest,
    ::testing::Values(FailureCase {"busy", FailingCamera::When::Started, u"Camera is in use by another process", false},
        FailureCase {"access_denied", FailingCamera::When::Started, u"Permission to access the camera denied", false},
        FailureCase {"unplugged_while_filming", FailingCamera::When::AfterAFrame, u"Camera device removed", true},
        FailureCase {"films_nothing", FailingCamera::When::FilmsNothing, u"", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A camera start after a failure looks the camera up again: one that works gives pictures as usual.
TEST(CameraRecoveryTest, AStartAfterAFailureUsesTheCameraFoundThen)
{
    int made = 0;
    platform::device::SyntheticCamera* working = nullptr;
    CaptureHarness h([&]() -> std::unique_ptr<Camera> {
        if (made++ == 0)
            return std::make_unique<FailingCamera>(FailingCamera::When::Started, QStringLiteral("busy"));
        auto c = std::make_unique<platform::device::SyntheticCamera>();
        working = c.get();
        return c;
    });
    TrunelGetCheque* s = h.push();
    CaptureHarness::tap(ui(s).imgEnfocar);
    h.stepFrames();
    QCoreApplication::processEvents();
    ASSERT_EQ(s->step(), CaptureStep::CameraFailed);

    CaptureHarness::tap(ui(s).imgEnfocar);
    h.stepFrames();
    ASSERT_NE(working, nullptr);
    EXPECT_EQ(s->step(), CaptureStep::Framing);
    EXPECT_FALSE(ui(s).imgTomar->isEnabled()) << "until the first frame";
    ASSERT_TRUE(working->deliverFrame());
    EXPECT_TRUE(ui(s).imgTomar->isEnabled());
    h.take();
    EXPECT_FALSE(s->pictures().taken().isNull());
    EXPECT_EQ(s->step(), CaptureStep::Trimming);
}

} // namespace
