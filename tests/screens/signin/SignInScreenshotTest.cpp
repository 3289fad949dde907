#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

#include "SignInScreen.h"
#include "platform/ui/SkinnableContainer.h"

namespace {

// The sign-in screen in portrait on the 480×800 phone, settled, with a user name typed (written next
// to the build, for people to look at).
TEST(SignInScreenshotTest, TheSettledSignInScreenRendersInPortrait)
{
    SignInScreen screen;
    screen.settle();
    TrunelHomeView* home = screen.home();
    ASSERT_NE(home, nullptr);
    SignInScreen::type(home->txUsuario, QStringLiteral("cajero"));
    SignInScreen::type(home->txClave, QStringLiteral("Ovrana.2026"));
    screen.monitors().at(0)->setAvailable(true);

    const QImage shot = screen.shell.stage.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(480, 800));
    const QPoint frameCentre = home->skGrupo->mapTo(&screen.shell.stage, QPoint(home->skGrupo->width() / 2, 4));
    EXPECT_GT(shot.pixelColor(frameCentre).lightness(), 200) << "the form frame is drawn light";

    const QString dir = QStringLiteral(TRUNEL_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/signin.png"), "PNG"));
}

} // namespace
