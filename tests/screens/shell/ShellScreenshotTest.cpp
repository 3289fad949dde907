#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

#include "ShellTestViews.h"
#include "Trunel.h"
#include "comp/CustomPopComponent.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "skins/Assets.h"
#include "skins/SkinButtonSiguiente.h"
#include "support/UiHarness.h"
#include "views/TrunelHomeView.h"

namespace {

// Each test may run alone (CTest runs them one by one, in any order), so each makes the folder itself.
bool saveScreenshot(const QImage& shot, const QString& name)
{
    // mkpath also succeeds when the folder already exists; if it fails, nothing is saved and the
    // result is false.
    const QString dir = QStringLiteral(TRUNEL_SCREENSHOT_DIR);
    return QDir().mkpath(dir) && shot.save(dir + u'/' + name, "PNG");
}

// Renders the shell with a message open, for people to look at (written next to the build).
TEST(ShellScreenshotTest, TheShellWithTheAlertOpenRendersAsExpected)
{
    UiHarness<Trunel> shell;
    auto* home = qobject_cast<TrunelHomeView*>(shell.app->navigator().activeView());
    ASSERT_NE(home, nullptr);
    home->alerta->showMessage(*home, QStringLiteral("Usuario o clave incorrecta"));

    const QImage shot = shell.stage.grab().toImage();
    // Pixel positions below are taken from widget coordinates, which match only while the image
    // has one pixel per stage pixel.
    ASSERT_EQ(shot.size(), shell.stage.size());
    const QRect pop(home->alerta->mapTo(&shell.stage, QPoint(0, 0)), home->alerta->size());
    // A point just inside the pop-up's top left corner, meant to hit plain background rather than
    // the message text.
    EXPECT_EQ(shot.pixelColor(pop.topLeft() + QPoint(30, 12)), CustomPopComponent::backgroundColor);
    EXPECT_NE(shot.pixelColor(5, 5), CustomPopComponent::backgroundColor) << "the screen shows around it";

    EXPECT_TRUE(saveScreenshot(shot, QStringLiteral("shell-popup.png")));
}

// A landscape screen with a framed panel dressed by the style sheet, a label and a skinned button.
TEST(ShellScreenshotTest, AFramedPanelOnALandscapeScreenRendersAsExpected)
{
    UiHarness<Trunel> shell;
    shell.app->navigator().pushView<BlankScreen>();
    auto* screen = qobject_cast<BlankScreen*>(shell.app->navigator().activeView());
    ASSERT_NE(screen, nullptr);
    shell.stage.setAspectRatio(platform::ui::StageAspectRatio::Landscape);
    auto* background = new platform::ui::Image(Assets::loginBackground(), screen);
    background->setFillMode(platform::ui::Image::FillMode::Cover);
    background->setGeometry(screen->rect());
    background->show();
    background->lower();
    screen->setUnitGeometry(screen->skGrupo, 213, 120, 640, 400);
    auto* caption = new QLabel(QStringLiteral("Seleccione la sucursal"), screen->skGrupo->contentGroup());
    caption->move(8, 8);
    caption->show();
    auto* next = new platform::ui::Button(screen->skGrupo->contentGroup());
    next->setSkinClass<SkinButtonSiguiente>();
    next->resize(next->sizeHint());
    next->move(screen->skGrupo->contentGroup()->width() - next->width(),
        screen->skGrupo->contentGroup()->height() - next->height());
    next->show();

    const QImage shot = shell.stage.grab().toImage();
    const QPoint panelCentre = screen->skGrupo->mapTo(&shell.stage, screen->skGrupo->rect().center());
    EXPECT_GT(shot.pixelColor(panelCentre).lightness(), 230) << "the panel is drawn light";
    EXPECT_LT(shot.pixelColor(4, 4).lightness(), 120) << "on the dark background";
    EXPECT_TRUE(saveScreenshot(shot, QStringLiteral("landscape-panel.png")));
}

} // namespace
