/*
 * Drives the message pop-up of a screen inside a running shell and checks where it lands, what it
 * shows and how it closes. The parameterised test opens one message per device and compares its
 * pixel rectangle with a worked-out centre, before and after the display is turned. The fixture
 * tests use the sign-in screen's own pop-up, showing messages through showMessage and reading the
 * state back from the widget.
 */
#include <QFontInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "ShellTestViews.h"
#include "Trunel.h"
#include "comp/CustomPopComponent.h"
#include "support/UiHarness.h"
#include "views/TrunelHomeView.h"

using platform::ui::DensityClass;
using platform::ui::DeviceProfile;
using platform::ui::StageOrientation;

namespace {

using Shell = UiHarness<Trunel>;

// Position is relative to the application however deeply the widget is nested; mapTo needs app to
// be an ancestor of w.
QRect inApp(const QWidget* w, const QWidget* app)
{
    return {w->mapTo(app, QPoint(0, 0)), w->size()};
}

struct CentreCase
{
    const char* name;
    DeviceProfile device;
    // False keeps the sign-in screen in portrait; true pushes a BlankScreen and turns the stage to
    // landscape.
    bool landscapeScreen;
    QRect expected; // pixels, in the application's area
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CentreCase.
void PrintTo(const CentreCase& c, std::ostream* os)
{
    *os << c.name;
}

class PopUpCentreTest : public ::testing::TestWithParam<CentreCase>
{ };

TEST_P(PopUpCentreTest, AMessageIsCentredOnTheApplicationsFullScreenArea)
{
    const CentreCase c = GetParam();
    Shell shell(c.device);
    platform::ui::View* screen = shell.app->navigator().activeView();
    CustomPopComponent* alerta = qobject_cast<TrunelHomeView*>(screen)->alerta;
    // Each screen owns its pop-up, so after the push alerta has to be taken again from the new
    // active view; the stage is turned before the message opens, since the centre is worked out at
    // that moment.
    if (c.landscapeScreen) {
        shell.app->navigator().pushView<BlankScreen>();
        screen = shell.app->navigator().activeView();
        alerta = qobject_cast<BlankScreen*>(screen)->alerta;
        shell.stage.setAspectRatio(platform::ui::StageAspectRatio::Landscape);
    }
    alerta->showMessage(*screen, QStringLiteral("Usuario o clave incorrecta"));
    EXPECT_TRUE(alerta->isVisible());
    EXPECT_EQ(inApp(alerta, shell.app), c.expected);
    EXPECT_EQ(alerta->texto->text(), QStringLiteral("Usuario o clave incorrecta"));

    // Placed once per message: turning the display afterwards leaves it where it was.
    shell.stage.setOrientation(c.landscapeScreen ? StageOrientation::Default : StageOrientation::RotatedRight);
    EXPECT_EQ(inApp(alerta, shell.app), c.expected);
}

// The pop-up is 400×216 units at 320 dpi, so at 240 dpi it is scaled by 0.75 to 300×162 pixels. On
// 480×800 its corner is ((480 − 300) / 2, (800 − 162) / 2) = (90, 319); on the turned 800×480 area
// it is (250, 159).
INSTANTIATE_TEST_SUITE_P(Screens, PopUpCentreTest,
    ::testing::Values(
        CentreCase {"portrait sign-in, 240 dpi", {DensityClass::Dpi240, {480, 800}}, false, {90, 319, 300, 162}},
        CentreCase {"landscape screen, 240 dpi", {DensityClass::Dpi240, {480, 800}}, true, {250, 159, 300, 162}},
        CentreCase {"portrait sign-in, 160 dpi", {DensityClass::Dpi160, {320, 480}}, false, {60, 186, 200, 108}},
        CentreCase {"landscape screen, 320 dpi", {DensityClass::Dpi320, {720, 1280}}, true, {440, 252, 400, 216}}));

class CustomPopComponentTest : public ::testing::Test
{
protected:
    // Looked up on each call, and null once a view of another type is active.
    TrunelHomeView* home() { return qobject_cast<TrunelHomeView*>(shell.app->navigator().activeView()); }
    Shell shell;
};

TEST_F(CustomPopComponentTest, ASecondMessageReplacesTheTextOfTheOnePopUp)
{
    CustomPopComponent* alerta = home()->alerta;
    alerta->showMessage(*home(), QStringLiteral("Usuario o clave incorrecta"));
    const QPoint centre = alerta->pos();
    // Moved away on purpose: if it stayed in the centre, the position check below would pass even
    // when the second message placed nothing.
    alerta->move(0, 0);
    alerta->showMessage(*home(), QStringLiteral("Se encuentra una sessión activa"));
    EXPECT_TRUE(alerta->isOpen());
    EXPECT_EQ(alerta->pos(), centre) << "back in the centre";
    EXPECT_EQ(alerta->texto->text(), QStringLiteral("Se encuentra una sessión activa"));
    int shown = 0;
    // findChildren searches the whole tree under the screen, so a second pop-up made for the
    // second message would be counted too.
    for (auto* pop : home()->findChildren<CustomPopComponent*>())
        shown += pop->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 1);
}

TEST_F(CustomPopComponentTest, TheScreenBelowStillTakesTapsAndOnlyTheButtonCloses)
{
    auto* below = new QPushButton(QStringLiteral("debajo"), home());
    // The top left corner lies clear of the centred pop-up, which would otherwise cover the
    // button.
    below->setGeometry(10, 10, 120, 40);
    below->show();
    QSignalSpy taps(below, &QPushButton::clicked);
    CustomPopComponent* alerta = home()->alerta;
    QSignalSpy closed(alerta, &CustomPopComponent::closed);
    alerta->showMessage(*home(), QStringLiteral("Error cargando Cuenta de Depósito"));

    EXPECT_FALSE(alerta->isModal());
    QTest::mouseClick(below, Qt::LeftButton);
    EXPECT_EQ(taps.count(), 1);
    EXPECT_TRUE(alerta->isVisible()) << "a tap elsewhere does not close it";

    QTest::mouseClick(alerta->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(alerta->isVisible());
    EXPECT_FALSE(alerta->isOpen());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(alerta->texto->text(), QStringLiteral("Error cargando Cuenta de Depósito")) << "keeps its last text";
}

TEST_F(CustomPopComponentTest, HasItsOwnDefaultLook)
{
    CustomPopComponent* alerta = home()->alerta;
    EXPECT_EQ(alerta->unitSize(), QSizeF(400, 216));
    EXPECT_EQ(CustomPopComponent::backgroundColor, QColor(112, 112, 112));
    EXPECT_EQ(alerta->texto->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    EXPECT_EQ(alerta->texto->objectName(), QStringLiteral("texto"));
    const QStringList families = alerta->texto->font().families();
    // An assertion, because front() on an empty list is undefined.
    ASSERT_FALSE(families.isEmpty());
    EXPECT_EQ(families.front(), QStringLiteral("Verdana"));
    // QFont holds the families asked for, while QFontInfo tells which font was really matched.
    EXPECT_FALSE(QFontInfo(alerta->texto->font()).family().isEmpty()) << "a font is found where Verdana is missing";
    EXPECT_TRUE(alerta->closeButton()->objectName().isEmpty());
    EXPECT_FALSE(alerta->isVisible()) << "closed as created";
}

} // namespace
