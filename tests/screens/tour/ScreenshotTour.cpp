/*
 * Saves pictures of the app's screens as PNG files and checks their size or the screen's state on
 * the way. One test hooks into the full tour and grabs the stage at chosen stops, another drives
 * bare capture harnesses with altered camera scenes, and the third pushes the cheque data screen
 * straight into a tour that is not walked. They write through one helper into one folder, so
 * picture names must differ between tests.
 */
#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

#include "ScreenTour.h"
#include "Trunel.h"

namespace {

// Where the pictures go: the folder scripts/screenshots.sh names (docs/screenshots), else next to the
// build, for people to look at.
QString folder()
{
    const QString asked = qEnvironmentVariable("TRUNEL_SCREENSHOTS");
    return asked.isEmpty() ? QStringLiteral(TRUNEL_SCREENSHOT_DIR) + u"/tour" : asked;
}

bool save(const QImage& shot, const QString& name)
{
    // mkpath also succeeds when the folder is already there, so each picture can call it; a
    // failure of either step gives false.
    return QDir().mkpath(folder()) && shot.save(folder() + u'/' + name + u".png", "PNG");
}

// The screens as the README shows them, at the demo phone's own size, waits included.
TEST(ScreenshotTour, TheRoadAtThePhonesSize)
{
    // Tour stops missing from this set, signin-unreachable and capture-back, are passed over
    // without a picture.
    const QSet<QString> shown {QStringLiteral("signin"), QStringLiteral("signin-busy"), QStringLiteral("branch"),
        QStringLiteral("branch-busy"), QStringLiteral("cheque"), QStringLiteral("cheque-busy"),
        QStringLiteral("capture-start"), QStringLiteral("capture-guide"), QStringLiteral("capture-trimmed"),
        QStringLiteral("capture-send"), QStringLiteral("capture-sending"), QStringLiteral("cheque-received"),
        QStringLiteral("cheque-message"), QStringLiteral("signout-busy")};
    QStringList saved;
    // The callback needs the tour it is handed to, which does not exist yet. It reads this pointer
    // only during walk(), after the assignment below.
    ScreenTour* walking = nullptr;
    ScreenTour tour([&](const QString& stop, platform::ui::View&) {
        if (!shown.contains(stop))
            return;
        const QImage shot = walking->h.stage.grab().toImage();
        const bool landscape = stop != u"signin" && stop != u"signin-busy";
        EXPECT_EQ(shot.size(), landscape ? QSize(800, 480) : QSize(480, 800)) << stop.toStdString();
        if (save(shot, stop))
            saved << stop;
    });
    walking = &tour;
    ASSERT_TRUE(tour.walk());
    // The tour visits each stop once, so a failed save or a name in the set that matches no stop
    // leaves the count short of 14.
    EXPECT_EQ(saved.size(), shown.size()) << saved.join(u' ').toStdString();
}

// The help the camera gives: a cheque lying off the guide trimmed to its edges in one tap, and a
// blurred side's warning with its two choices.
TEST(ScreenshotTour, TheEdgesFoundAndTheWarningAgainstASide)
{
    using Conditions = platform::device::SampleScene::Conditions;
    {
        capture::CaptureHarness h;
        h.filming = Conditions().moved(0.05, -0.04).scaled(0.75).onClutter();
        TrunelGetCheque* s = h.push();
        h.stepFrames(2);
        h.startCamera();
        h.take();
        capture::CaptureHarness::tap(ui(s).btnAjustar);
        h.stepFrames(2);
        // The tap on btnAjustar must leave a crop other than the one forArea gives for the
        // holder's full size.
        EXPECT_NE(
            s->cropState(), CropGeometry::forArea(ui(s).imageHolder->unitWidth(), ui(s).imageHolder->unitHeight()));
        const QImage shot = h.stage.grab().toImage();
        EXPECT_EQ(shot.size(), QSize(800, 480));
        EXPECT_TRUE(save(shot, QStringLiteral("capture-edges")));
    }
    {
        capture::CaptureHarness h;
        h.filming = Conditions().blurred(4);
        TrunelGetCheque* s = h.push();
        h.stepFrames(2);
        h.captureSide();
        h.stepFrames(2);
        EXPECT_TRUE(ui(s).avisoLado->isVisible());
        const QImage shot = h.stage.grab().toImage();
        EXPECT_EQ(shot.size(), QSize(800, 480));
        EXPECT_TRUE(save(shot, QStringLiteral("capture-warning")));
    }
}

// The "0381" edition asks for the DNA beside the serial.
TEST(ScreenshotTour, TheChequeDataOfTheDnaEdition)
{
    const QString banco = Trunel::BANCO;
    Trunel::BANCO = QStringLiteral("0381");
    {
        // The tour is never walked here; it only lends its gateway and harness, and the empty
        // callback is not called.
        ScreenTour tour([](const QString&, platform::ui::View&) {});
        capture::resetStore();
        platform::model::Value datos = capture::datosUsuario();
        auto account = std::make_shared<valueObjects::VOCuentaDeposito>();
        account->set_nu_cta_depost(QStringLiteral("03810101880000012345"));
        account->set_tx_alias_cta_depost(QStringLiteral("Recaudación Caracas"));
        datos.asObject()->insert(
            QStringLiteral("cuentas"), platform::model::ObservableList::create({platform::model::Value(account)}));
        tour.h.app->navigator().pushView<TrunelDatosCheque>(datos);
        tour.h.stepFrames(4);
        auto* screen = qobject_cast<TrunelDatosCheque*>(tour.h.app->navigator().activeView());
        ASSERT_NE(screen, nullptr);
        // setText enters the values without key presses or focus changes, so the amount is given
        // already formatted.
        screen->txCuenta->setText(QStringLiteral("12345678500123456789"));
        screen->txSerial->setText(QStringLiteral("00001234"));
        screen->txDNA->setText(QStringLiteral("DNA12345"));
        screen->txMonto->setText(QStringLiteral("1.234,50"));
        EXPECT_TRUE(screen->txDNA->isVisible());
        EXPECT_TRUE(save(tour.h.stage.grab().toImage(), QStringLiteral("cheque-0381")));
    }
    Trunel::BANCO = banco;
}

} // namespace
