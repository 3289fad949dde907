/*
 * Checks how the program behaves around a camera module that is loaded on demand. The first test
 * opens the sign-in screen and looks through the libraries loaded into the process. The second
 * points the module at a path that doesn't exist, opens the capture screen and tries to start the
 * camera and take a picture. Both depend on the state of the whole process, so what ran earlier in
 * it matters.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "Trunel.h"
#include "comp/CustomPopComponent.h"
#include "platform/capture/CaptureModule.h"
#include "platform/device/Camera.h"
#include "platform/device/VideoDisplay.h"
#include "platform/model/Value.h"
#include "platform/ui/Button.h"
#include "services/ParameterManager.h"
#include "support/CaptureControls.h"
#include "support/LoadedLibraries.h"
#include "support/UiHarness.h"
#include "views/TrunelGetCheque.h"

using platform::model::Value;

namespace {

Value datosCheque()
{
    Value usuario = Value::object();
    // Only the first entry spells out std::pair; it fixes the element type for the braces after
    // it.
    for (const auto& [key, value] : {std::pair {"co_emprsa", "12"}, {"co_sucurs", "3"}, {"tipo_usuar", "M"},
             {"usuario", "gerente"}, {"banco", "0457"}, {"macAddress", "02:00:5e:10:00:01"}})
        usuario.asObject()->insert(QString::fromLatin1(key), QString::fromLatin1(value));
    Value datos = Value::object();
    for (const auto& [key, value] : {std::pair {"cuenta", "01020304551234567890"}, {"serial", "12345678"},
             {"banco", "0457"}, {"ctaDeposito", "04570001120000000001"}, {"tx_tipo_cheq", "90"}, {"tx_dna_cheq", ""}})
        datos.asObject()->insert(QString::fromLatin1(key), QString::fromLatin1(value));
    // The amount is inserted as a number, apart from the loop above, which writes text.
    datos.asObject()->insert(QStringLiteral("monto"), 100.5);
    datos.asObject()->insert(QStringLiteral("param"), usuario);
    return datos;
}

void tap(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Runs before anything of this program could have loaded the camera side.
TEST(CaptureModuleLoadingTest, TheSignInScreenLoadsNothingOfTheCameraSide)
{
    UiHarness<Trunel> ui;
    ui.stepFrames(4);
    ASSERT_TRUE(ui.app->navigator().activeView()->isVisible());
    for (const char* library : {"libtrunel_capture", "libQt6Multimedia", "libturbojpeg", "libpulse", "libopencv"})
        EXPECT_FALSE(isLibraryLoaded(library)) << library;
}

TEST(MissingCaptureModuleTest, TheCameraStartSaysTheCameraHasAProblemAndNoPictureIsTaken)
{
    // Has to come before the camera start, which is what loads the file. A false return means the
    // new path can have no effect, so the test is skipped instead of failed.
    if (!platform::capture::CaptureModule::setFileName(QStringLiteral("/nonexistent/libtrunel_capture.so")))
        GTEST_SKIP() << "the module was loaded by an earlier test of this run";
    // The store is shared by the whole process, so these values are set here rather than taken
    // from whatever an earlier test left.
    ParameterManager& store = ParameterManager::getInstance();
    store.setParameter(QStringLiteral("nroSeqDeposito"), 0);
    store.setParameter(QStringLiteral("cantCheques"), 1);
    store.setParameter(QStringLiteral("totMonto"), 0);
    store.setParameter(QStringLiteral("depUnico"), false);
    store.setParameter(QStringLiteral("in_aprobc_automt"), QStringLiteral("N"));

    UiHarness<Trunel> ui; // the system's camera: the one the missing module would have opened
    ui.app->navigator().pushView<TrunelGetCheque>(datosCheque());
    ui.stepFrames(2);
    auto* screen = qobject_cast<TrunelGetCheque*>(ui.app->navigator().activeView());
    ASSERT_NE(screen, nullptr);

    const CaptureControls controls(screen);
    tap(controls.imgEnfocar);
    ui.stepFrames(1);
    EXPECT_TRUE(controls.alerta->isOpen());
    EXPECT_EQ(
        controls.alerta->texto->text(), QStringLiteral("Problema con la Cámara. Por favor reinicie la aplicación"));
    // The live view exists even though opening failed; what is missing is the camera behind its
    // display.
    ASSERT_NE(screen->liveView(), nullptr);
    EXPECT_EQ(screen->liveView()->video()->camera(), nullptr);

    EXPECT_FALSE(controls.imgTomar->isEnabled()) << "nothing filmed, nothing to take";
    // Taps the disabled control all the same: no picture may appear, the crop control stays hidden
    // and the screen remains on the front side.
    tap(controls.imgTomar);
    EXPECT_TRUE(screen->pictures().taken().isNull());
    EXPECT_FALSE(controls.imgCortar->isVisible());
    EXPECT_TRUE(screen->capturingFront());
}

} // namespace
