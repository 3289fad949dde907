#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "Trunel.h"
#include "comp/CustomPopComponent.h"
#include "support/UiHarness.h"
#include "views/TrunelHomeView.h"

namespace {

// Renders the shell with a message open, for people to look at (written next to the build).
TEST(ShellScreenshotTest, TheShellWithTheAlertOpenRendersAsExpected)
{
    UiHarness<Trunel> shell;
    auto* home = qobject_cast<TrunelHomeView*>(shell.app->navigator().activeView());
    ASSERT_NE(home, nullptr);
    home->alerta->showMessage(*home, QStringLiteral("Usuario o clave incorrecta"));

    const QImage shot = shell.stage.grab().toImage();
    ASSERT_EQ(shot.size(), shell.stage.size());
    const QRect pop(home->alerta->mapTo(&shell.stage, QPoint(0, 0)), home->alerta->size());
    EXPECT_EQ(shot.pixelColor(pop.topLeft() + QPoint(30, 12)), CustomPopComponent::backgroundColor);
    EXPECT_NE(shot.pixelColor(5, 5), CustomPopComponent::backgroundColor) << "the screen shows around it";

    const QString path = QStringLiteral(TRUNEL_SCREENSHOT_DIR "/shell-popup.png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    EXPECT_TRUE(shot.save(path, "PNG"));
}

} // namespace
