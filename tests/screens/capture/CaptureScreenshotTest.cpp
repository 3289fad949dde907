#include <QDir>

#include <gtest/gtest.h>

#include "CaptureHarness.h"

using namespace capture;

namespace {

// Each test may run alone (CTest runs them one by one, in any order), so each makes the folder itself.
bool saveScreenshot(const QImage& shot, const QString& name)
{
    const QString dir = QStringLiteral(TRUNEL_SCREENSHOT_DIR);
    return QDir().mkpath(dir) && shot.save(dir + u'/' + name, "PNG");
}

QPoint onStage(CaptureHarness& h, QWidget* w, QPoint p)
{
    return w->mapTo(&h.stage, p);
}

// The live view of the synthetic camera with the guide over it, for people to look at.
TEST(CaptureScreenshotTest, TheGuideLiesOverTheLiveView)
{
    CaptureHarness h;
    TrunelGetCheque* s = h.push();
    h.startCamera();
    const QImage shot = h.stage.grab().toImage();
    platform::ui::Group* guide = s->liveView()->guide();
    const double scale = h.app->units().scale();
    // The guide's red outline, and inside it the filmed cheque under a faint green.
    const QPoint outline = onStage(h, guide, QPoint(static_cast<int>(31 * scale), static_cast<int>(200 * scale)));
    const QColor red = shot.pixelColor(outline);
    EXPECT_GT(red.red(), 150);
    EXPECT_LT(red.green(), 100);
    const QColor inside
        = shot.pixelColor(onStage(h, guide, QPoint(static_cast<int>(450 * scale), static_cast<int>(250 * scale))));
    EXPECT_GT(inside.lightness(), 150) << "the cheque shows through";
    EXPECT_TRUE(saveScreenshot(shot, QStringLiteral("capture-guide.png")));
}

// A taken front trimmed with a few nudges: the crop inside its outline.
TEST(CaptureScreenshotTest, ATrimmedPictureShowsInsideItsOutline)
{
    CaptureHarness h;
    TrunelGetCheque* s = h.push();
    h.startCamera();
    h.take();
    for (int i = 0; i < 6; ++i) {
        for (QWidget* b : {ui(s).btn_X1, ui(s).btn_X2, ui(s).btn_Y1, ui(s).btn_Y2})
            CaptureHarness::tap(b);
    }
    const QImage shot = h.stage.grab().toImage();
    const auto st = s->cropState();
    EXPECT_EQ(st.squareW(), 838 - 6 * 5);
    const QColor outside
        = shot.pixelColor(onStage(h, ui(s).grupo, ui(s).imageHolder->geometry().topLeft() + QPoint(3, 3)));
    const QColor inside = shot.pixelColor(onStage(h, ui(s).imageView, ui(s).imageView->rect().center()));
    EXPECT_GT(inside.lightness(), 150) << "the crop shows the cheque";
    EXPECT_NE(outside, inside) << "outside the crop the panel shows";
    EXPECT_TRUE(saveScreenshot(shot, QStringLiteral("capture-trimmed.png")));
}

} // namespace
