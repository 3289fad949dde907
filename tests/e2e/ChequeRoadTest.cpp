/*
 * Drives the app's real views with synthetic clicks and keystrokes through one long scenario, in
 * which the state left by each step is what the next one starts from. The fixture holds the
 * gateway, the app and a borrowed pointer to the app's camera; its helpers wait for a screen to
 * become the navigator's active view, fill it in, take pictures and wait until nothing is being
 * sent. Values travel in Cheque records: typed into the form at the start, compared with the
 * database rows at the end. Changing the cheques or their order therefore changes the expected
 * count, total and row order too.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

#include "DemoData.h"
#include "Trunel.h"
#include "com/crypto/AES.h"
#include "platform/device/NetworkInterfaces.h"
#include "platform/device/ReachabilityMonitor.h"
#include "platform/device/SyntheticCamera.h"
#include "platform/ui/Button.h"
#include "services/ParameterManager.h"
#include "services/session/OpenDeposit.h"
#include "support/CaptureControls.h"
#include "support/StandInGateway.h"
#include "support/UiHarness.h"
#include "views/TrunelDatosCheque.h"
#include "views/TrunelGetCheque.h"
#include "views/TrunelHomeView.h"
#include "views/TrunelSelSucursal.h"

// The whole app, all four screens, against the stand-in gateway over TLS on 127.0.0.1: a manager
// signs in, picks a branch, sends three cheques into one deposit (one of them refused by a fault
// and sent again, one without data), and signs out with the back key. Then the gateway's store is
// read as an outside observer would.

namespace {

using gateway::testing::StandInGateway;
using platform::model::Value;

// The only network interface the app is given, so this is the address each stored cheque must
// carry in tx_serial_disco.
const QString kMac = QStringLiteral("02:00:5E:10:00:01");
const QString kUsuario = QStringLiteral("gerente");
const QString kClave = QString::fromUtf16(gateway::DemoData::kDemoPassword);

// One cheque, both as it is typed and as it is expected in the store; every field is empty or 0
// for the cheque without data.
struct Cheque
{
    QString cuenta;
    QString serial;
    QString monto; // as typed
    // The number that monto stands for, compared with the stored mo_cheq.
    double amount;
};

class ChequeRoadTest : public ::testing::Test
{
protected:
    // Replaces the devices with scripted ones. It is static because it runs while the fixture's
    // members are still being initialised. The parameter is the address of the fixture's pointer,
    // which the camera factory writes later, so that pointer must outlive the app.
    static platform::ui::ApplicationServices::Options options(platform::device::SyntheticCamera** camera)
    {
        auto o = platform::ui::ApplicationServices::Options::manual(
            platform::ui::DeviceProfile {platform::ui::DensityClass::Dpi320, {800, 960}});
        o.devices.networkInterfaces = [] {
            return std::make_unique<platform::device::GivenNetworkInterfaces>(
                std::vector<platform::device::NetworkInterfaceInfo> {{QStringLiteral("wifi"), true, kMac}});
        };
        o.devices.reachabilityMonitor
            = [](const QUrl& url) { return std::make_unique<platform::device::ScriptedReachabilityMonitor>(url); };
        o.devices.camera = [camera] {
            // The app owns the camera; the fixture only borrows it. Should the factory run again,
            // the pointer follows the newest camera.
            auto c = std::make_unique<platform::device::SyntheticCamera>();
            *camera = c.get();
            return c;
        };
        return o;
    }

    // Waits up to 15 s for the active view to be a V and returns null if none comes, so callers
    // assert the result before using it. Only the type is tested: if a V is active already, it is
    // returned at once, whether or not it is a new one.
    template <typename V> V* waitForScreen()
    {
        V* found = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                found = qobject_cast<V*>(shell.app->navigator().activeView());
                return found != nullptr;
            },
            15'000);
        if (!shown)
            return nullptr;
        shell.stepFrames(4); // its deferred placement
        return found;
    }

    static void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    // Goes through focus, frame, take, trim and cut twice, and expects the save button only after
    // the second side. The ASSERTs leave this helper, not the test that called it.
    void captureBothSides(TrunelGetCheque* s)
    {
        for (int side = 0; side < 2; ++side) {
            tap(ui(s).imgEnfocar);
            shell.stepFrames(1);
            // Set only once the app has asked its factory for a camera, hence the check after the
            // tap and a frame.
            ASSERT_NE(camera, nullptr);
            ASSERT_TRUE(camera->deliverFrame());
            tap(ui(s).imgTomar);
            tap(ui(s).btn_X1); // a little trimming
            tap(ui(s).btn_Y2);
            tap(ui(s).imgCortar);
        }
        ASSERT_TRUE(ui(s).btnGuardar->isVisible());
    }

    // True when nothing is being sent any more, which says nothing about success: it holds after a
    // refused save too. Callers read the outcome from the message or from the screen that follows.
    bool sent(TrunelGetCheque* s)
    {
        tap(ui(s).btnGuardar);
        return QTest::qWaitFor([&] { return !OpenDeposit::of(*shell.app).sending(); }, 15'000);
    }

    // keyClicks adds to the text a field already holds, so this needs an empty form. Returns the
    // capture screen, or null if it does not appear.
    TrunelGetCheque* typeCheque(TrunelDatosCheque* d, const Cheque& c)
    {
        QTest::keyClicks(d->txCuenta, c.cuenta);
        QTest::keyClicks(d->txSerial, c.serial);
        QTest::keyClicks(d->txMonto, c.monto);
        tap(d->btnSiguiente);
        return waitForScreen<TrunelGetCheque>();
    }

    StandInGateway gw; // first: the screens' proxies read its address
    // Declared before shell: its initialiser would otherwise run after shell's and wipe a pointer
    // the factory had already written.
    platform::device::SyntheticCamera* camera = nullptr;
    // Last, so that it is destroyed first and the app is gone before the gateway it talks to.
    UiHarness<Trunel> shell {options(&camera)};
};

// Cheque A is 100.5, B is 20 and C has no data, hence three cheques and a total of 120.5. ASSERT
// guards what later steps build on; EXPECT lets the road go on and report more.
TEST_F(ChequeRoadTest, AManagerSendsThreeChequesIntoOneDepositAndSignsOut)
{
    ASSERT_TRUE(gw.started()) << gw.error().toStdString();

    // Sign-in.
    auto* home = qobject_cast<TrunelHomeView*>(shell.app->navigator().activeView());
    ASSERT_NE(home, nullptr);
    shell.stepFrames(3);
    QTest::keyClicks(home->txUsuario, kUsuario);
    QTest::keyClicks(home->txClave, kClave);
    tap(home->signInButton());

    // Branch: the user's own, preselected.
    auto* branch = waitForScreen<TrunelSelSucursal>();
    ASSERT_NE(branch, nullptr);
    tap(branch->btnSiguiente);

    // Cheque A with the single-deposit switch on.
    auto* datos = waitForScreen<TrunelDatosCheque>();
    ASSERT_NE(datos, nullptr);
    // A QCheckBox reacts only over its indicator and label, so the centre that tap uses could miss
    // in a wide one; 10 pixels from the left edge does not.
    QTest::mouseClick(datos->chbDeposito, Qt::LeftButton, {}, QPoint(10, datos->chbDeposito->height() / 2));
    // The later cheques are to join this deposit, so a missed click has to stop the test here and
    // not surface as a wrong count at the end.
    ASSERT_TRUE(datos->chbDeposito->isChecked());
    const Cheque a {QStringLiteral("12345678500123456789"), QStringLiteral("00001111"), QStringLiteral("100.5"), 100.5};
    TrunelGetCheque* capture = typeCheque(datos, a);
    ASSERT_NE(capture, nullptr);
    const QString ctaDeposito = capture->data().get(u"ctaDeposito").toText(); // the account chosen in the spinner
    EXPECT_EQ(ctaDeposito.size(), 20);
    captureBothSides(capture);
    ASSERT_TRUE(sent(capture));

    // What the bank received shows on the empty form until the next cheque is typed.
    datos = waitForScreen<TrunelDatosCheque>();
    ASSERT_NE(datos, nullptr);
    EXPECT_TRUE(datos->chbDeposito->isChecked()) << "the deposit stays open";
    const double deposit = ParameterManager::getInstance().getParameter(QStringLiteral("nroSeqDeposito")).toNumber();
    ASSERT_GT(deposit, 0);
    EXPECT_TRUE(datos->lbRecibido->isVisible());
    // The deposit number is a double, and a whole one prints without decimals, 7 as "7"; the typed
    // 100.5 has to appear with a decimal comma and two decimals.
    EXPECT_EQ(datos->lbRecibido->text(),
        QStringLiteral("Actualización Exitosa. Depósito %1: 1 cheque, total 100,50").arg(deposit));
    for (QLineEdit* field : {datos->txCuenta, datos->txSerial, datos->txMonto})
        EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(datos->chbGerencia->isChecked());

    // Cheque B: typed, then the back key on the capture screen: the form shows it again, and next
    // takes it on as it was.
    const Cheque b {QStringLiteral("00000000110000000000"), QStringLiteral("00002222"), QStringLiteral("20"), 20};
    // Gives the return by the back key a state other than the default to restore; it is cleared
    // again before B goes on.
    datos->chbGerencia->setChecked(true);
    capture = typeCheque(datos, b);
    ASSERT_NE(capture, nullptr);
    QTest::keyClick(capture, Qt::Key_Back);
    // Fetched anew, since the test does not rely on the navigator keeping the earlier form object.
    datos = waitForScreen<TrunelDatosCheque>();
    ASSERT_NE(datos, nullptr);
    EXPECT_EQ(datos->txCuenta->text(), b.cuenta);
    EXPECT_EQ(datos->txSerial->text(), b.serial);
    EXPECT_EQ(datos->txMonto->text(), b.monto);
    EXPECT_TRUE(datos->chbGerencia->isChecked());
    EXPECT_FALSE(datos->lbRecibido->isVisible()) << "gone once the next cheque was typed";
    datos->chbGerencia->setChecked(false);
    // Not typeCheque, which would type the values a second time into fields that already hold
    // them.
    tap(datos->btnSiguiente);
    capture = waitForScreen<TrunelGetCheque>();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->data().get(u"cuenta").toText(), b.cuenta) << "not a no-data capture";
    EXPECT_EQ(capture->data().get(u"monto").toNumber(), b.amount);
    EXPECT_EQ(capture->data().get(u"ctaDeposito").toText(), ctaDeposito);

    // The cheque save fails once; the retry sends the same pictures.
    captureBothSides(capture);
    gw.server().scriptFault(
        QStringLiteral("guardaCheque"), QStringLiteral("Server.Processing"), QStringLiteral("Disco lleno"));
    ASSERT_TRUE(sent(capture));
    // The very same view object, so its pictures are still there and sent can press save again
    // without another capture.
    ASSERT_EQ(shell.app->navigator().activeView(), capture);
    // The exact comparison also shows that the fault's own text, "Disco lleno", does not reach the
    // user.
    EXPECT_EQ(
        ui(capture).lbMsj->text(), QStringLiteral("Error Guardando Cheque: El servidor del banco tuvo un error."));
    EXPECT_TRUE(ui(capture).btnGuardar->isVisible());
    // Taken away before the retry, so that guardaCheque is answered normally however many calls a
    // script would serve.
    gw.server().clearScripts();
    ASSERT_TRUE(sent(capture));

    // Cheque C: no data; the capture screen stays, and the back key leaves it.
    datos = waitForScreen<TrunelDatosCheque>();
    ASSERT_NE(datos, nullptr);
    tap(datos->btnSiguiente);
    capture = waitForScreen<TrunelGetCheque>();
    ASSERT_NE(capture, nullptr);
    captureBothSides(capture);
    ASSERT_TRUE(sent(capture));
    ASSERT_EQ(shell.app->navigator().activeView(), capture);
    EXPECT_TRUE(ui(capture).lbMsj->text().startsWith(QStringLiteral("Actualización Exitosa. Depósito ")))
        << ui(capture).lbMsj->text().toStdString();

    // Sign-out with the back key: capture, cheque data, branch.
    QTest::keyClick(capture, Qt::Key_Back);
    datos = waitForScreen<TrunelDatosCheque>();
    ASSERT_NE(datos, nullptr);
    QTest::keyClick(datos, Qt::Key_Back);
    branch = waitForScreen<TrunelSelSucursal>();
    ASSERT_NE(branch, nullptr);
    QTest::keyClick(branch, Qt::Key_Back);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // qWaitFor by itself only lets Qt process events, so every poll steps a frame as well.
            shell.stepFrames(1);
            return shell.services.exitRequests() > 0;
        },
        15'000));

    // What the gateway received of the credentials: each encrypted, and decrypted to what was typed.
    const auto& calls = gw.server().receivedCalls();
    const auto login
        = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.operation == u"authenticateUser"; });
    ASSERT_NE(login, calls.end());
    EXPECT_NE(login->arguments.at(0).toText(), kUsuario);
    EXPECT_EQ(AES::decrypt(login->arguments.at(0).toText(), Trunel::FRASE_CLAVE, AES::BIT_KEY_256), kUsuario);
    EXPECT_NE(login->arguments.at(1).toText(), kClave);
    EXPECT_EQ(AES::decrypt(login->arguments.at(1).toText(), Trunel::FRASE_CLAVE, AES::BIT_KEY_256), kClave);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.operation == u"logoutUser"; }), 1);

    // What the gateway stored: one deposit with the count and total of its three cheques.
    {
        // The inner block ends db and q before removeDatabase below: Qt wants no connection or
        // query in use when a connection is removed.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2e-road"));
        db.setDatabaseName(gw.dbFile());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT nu_seq_depost, ca_chequs, mo_chequs, nu_cta_depost, co_usuar, "
                                          "co_emprsa, co_sucurs, nu_matriz_transm, nu_matriz_carga FROM deposito")));
        ASSERT_TRUE(q.next());
        const qint64 deposit = q.value(0).toLongLong();
        EXPECT_EQ(q.value(1).toDouble(), 3);
        // 100.5 + 20 + 0. These sums are exact in binary, so comparing doubles for equality works;
        // amounts such as 0.1 would need a tolerance.
        EXPECT_EQ(q.value(2).toDouble(), 120.5);
        EXPECT_EQ(q.value(3).toString(), ctaDeposito);
        EXPECT_EQ(q.value(4).toString(), kUsuario);
        EXPECT_EQ(q.value(5).toString(), QStringLiteral("0815"));
        EXPECT_EQ(q.value(6).toString(), QStringLiteral("0001"));
        EXPECT_EQ(q.value(7).toString(), QStringLiteral("mov"));
        // The last eight characters are co_emprsa and co_sucurs joined, 0815 and 0001; of the 17
        // before them only the number is checked.
        EXPECT_TRUE(q.value(8).toString().endsWith(QStringLiteral("08150001")));
        EXPECT_EQ(q.value(8).toString().size(), 25);
        EXPECT_FALSE(q.next()) << "one deposit only";

        ASSERT_TRUE(q.exec(QStringLiteral(
            "SELECT nu_seq_depost, co_banco, co_ofic_cta_cheq, nu_dig_ctrl_cta_cheq, nu_cta_cheq, nu_serial_cheq, "
            "mo_cheq, st_cheq, tx_tipo_cheq, st_captra_cheq, in_origen_captra, nu_cmc7_orignl, tx_serial_disco, "
            "img_anverso, img_reverso FROM cheque ORDER BY nu_seq_cheq")));
        // Rows are matched by position, so this list follows the order in which the cheques were
        // accepted, with C as empty strings and 0.
        const std::vector<Cheque> expected {a, b, {QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), 0}};
        for (const Cheque& c : expected) {
            ASSERT_TRUE(q.next()) << c.serial.toStdString();
            EXPECT_EQ(q.value(0).toLongLong(), deposit);
            // The 20 digits are stored as 4 + 4 + 2 + 10: A's 12345678500123456789 becomes 1234,
            // 5678, 50 and 0123456789. For C, left and mid of an empty string are empty too.
            EXPECT_EQ(q.value(1).toString(), c.cuenta.left(4));
            EXPECT_EQ(q.value(2).toString(), c.cuenta.mid(4, 4));
            EXPECT_EQ(q.value(3).toString(), c.cuenta.mid(8, 2));
            EXPECT_EQ(q.value(4).toString(), c.cuenta.mid(10, 10));
            EXPECT_EQ(q.value(5).toString(), c.serial);
            EXPECT_EQ(q.value(6).toDouble(), c.amount);
            EXPECT_EQ(q.value(7).toString(), QStringLiteral("2"));
            EXPECT_EQ(q.value(8).toString(), QStringLiteral("90"));
            EXPECT_EQ(q.value(9).toString(), QStringLiteral("M"));
            EXPECT_EQ(q.value(10).toString(), QStringLiteral("M"));
            EXPECT_EQ(q.value(11).toString(), QStringLiteral("000"));
            EXPECT_EQ(q.value(12).toString().compare(kMac, Qt::CaseInsensitive), 0)
                << q.value(12).toString().toStdString();
            for (int side : {13, 14}) {
                const QByteArray jpeg = q.value(side).toByteArray();
                // A JPEG starts with the marker FF D8 and ends with FF D9, so a picture cut short
                // on its way would fail here.
                EXPECT_TRUE(jpeg.startsWith("\xFF\xD8") && jpeg.endsWith("\xFF\xD9"));
                // The size left after the trimming taps in captureBothSides, which are the same
                // for both sides; other taps there give another size.
                EXPECT_EQ(QImage::fromData(jpeg, "JPEG").size(), QSize(673, 302));
            }
        }
        // The refused attempt at B must not have left a row of its own.
        EXPECT_FALSE(q.next()) << "every cheque once";
    }
    QSqlDatabase::removeDatabase(QStringLiteral("e2e-road"));
}

} // namespace
