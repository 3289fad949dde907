/*
 * Runs one test body over five remote calls, from sign-in to sign-out. A case's start function
 * brings a screen to the point of calling, makes the gesture and hands back a Wait; the test body
 * then reads the control, the indicator and the gateway's record of received calls. The reply
 * delay has to be scripted before start runs, because the call leaves during it. What follows the
 * reply is checked in the same body, with a branch of its own for the sign-out, which ends in an
 * exit request.
 */
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "CaptureHarness.h"
#include "DemoData.h"
#include "comp/CustomPopComponent.h"
#include "platform/model/ObservableList.h"
#include "platform/ui/BusyIndicator.h"
#include "services/session/OpenDeposit.h"
#include "services/session/UserSession.h"
#include "support/StandInGateway.h"
#include "valueObjects/VOCuentaDeposito.h"
#include "valueObjects/VOSucursal.h"
#include "views/TrunelDatosCheque.h"
#include "views/TrunelFormView.h"
#include "views/TrunelHomeView.h"
#include "views/TrunelSelSucursal.h"

// Every remote call a user starts, its reply held by the gateway: the control that started it is
// disabled and a busy indicator turns beside it until the reply, so that a second tap (or a Return,
// or a back key) sends no second call.

using namespace capture;
using gateway::testing::StandInGateway;
using platform::model::ObservableList;

namespace {

void tap(QWidget* w)
{
    CaptureHarness::tap(w);
}

// The user data of the stand-in gateway's demo company, as the sign-in leaves it.
Value demoUser(const QString& tipo)
{
    Value u = datosUsuario();
    // The entries are written through o while u is what is returned: both refer to the same
    // object.
    auto o = u.asObject();
    o->insert(QStringLiteral("co_emprsa"), QStringLiteral("0815"));
    o->insert(QStringLiteral("co_sucurs"), QStringLiteral("0001"));
    o->insert(QStringLiteral("tipo_usuar"), tipo);
    auto branch = std::make_shared<valueObjects::VOSucursal>();
    branch->set_co_sucurs(QStringLiteral("0001"));
    branch->set_nb_sucurs(QStringLiteral("Caracas Centro"));
    branch->set_co_emprsa(QStringLiteral("0815"));
    branch->set_in_aprobc_automt(QStringLiteral("N"));
    o->insert(QStringLiteral("sucursales"), ObservableList::create({Value(branch)}));
    auto account = std::make_shared<valueObjects::VOCuentaDeposito>();
    account->set_nu_cta_depost(QStringLiteral("04570101880000012345"));
    account->set_tx_alias_cta_depost(QStringLiteral("Recaudación Caracas"));
    o->insert(QStringLiteral("cuentas"), ObservableList::create({Value(account)}));
    return u;
}

// What a wait shows, and how a user tries the call again while it lasts.
struct Wait
{
    // A QPointer turns null when its widget is destroyed, so the test can still ask about the
    // control after the reply has replaced the screen.
    QPointer<QWidget> control;
    QPointer<QWidget> indicator;
    // The closures hold plain pointers to the screen, so this may be called only while the wait
    // lasts and the screen exists.
    std::function<void()> again;
};

// Declared ahead because the two types need each other: WaitCase::start takes a WaitTest&, and
// WaitTest derives from TestWithParam<WaitCase>.
class WaitTest;

struct WaitCase
{
    const char* name;
    const char* operation;
    std::function<Wait(WaitTest&)> start;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const WaitCase& c, std::ostream* os)
{
    *os << c.name;
}

class WaitTest : public ::testing::TestWithParam<WaitCase>
{
public:
    // Returns null when the view on top after the four frames is not a V.
    template <typename V> V* show(const Value& datos)
    {
        h->app->navigator().pushView<V>(datos);
        h->stepFrames(4); // placed
        return qobject_cast<V*>(h->app->navigator().activeView());
    }

    // Counts exact matches of the operation name over the whole life of this test's gateway. gw is
    // mutable so that this const method can reach the server.
    int callsOf(const QString& operation) const
    {
        int n = 0;
        for (const auto& call : gw.server().receivedCalls())
            n += call.operation == operation ? 1 : 0;
        return n;
    }

    // The distance in layout units between two widgets' rectangles, on the stage.
    double gap(QWidget* a, QWidget* b) const
    {
        // Both rectangles are mapped to the stage first, since widgets with different parents have
        // positions that can't be compared directly.
        const QRect ra(a->mapTo(&h->stage, QPoint(0, 0)), a->size());
        const QRect rb(b->mapTo(&h->stage, QPoint(0, 0)), b->size());
        // QRect::right() is left + width - 1, so widgets that touch are 1 pixel apart: a covers x
        // 0 to 99, b starts at 100, 100 - 99 = 1. Overlap on an axis gives negative differences,
        // which the 0 in the list replaces.
        const int dx = std::max({0, ra.left() - rb.right(), rb.left() - ra.right()});
        const int dy = std::max({0, ra.top() - rb.bottom(), rb.top() - ra.bottom()});
        // Takes the larger of the two axis distances, not the diagonal: dx 30 and dy 40 give 40
        // pixels, not 50, before the conversion to units.
        return h->app->units().toUnits(std::max(dx, dy));
    }

    mutable StandInGateway gw; // first: the screens' proxies read its address
    // Declared after gw and therefore destroyed before it, so the screens go while the gateway
    // still exists.
    std::unique_ptr<CaptureHarness> h = std::make_unique<CaptureHarness>();
};

TEST_P(WaitTest, TheControlWaitsDisabledWithABusyIndicatorBesideItAndATapMoreSendsNothing)
{
    ASSERT_TRUE(gw.started()) << gw.error().toStdString();
    resetStore(QStringLiteral("S")); // the cheque-data screen asks the gateway about each cheque
    const WaitCase& c = GetParam();
    const QString operation = QString::fromLatin1(c.operation);
    gw.server().scriptDelay(operation, slowReplyMs);
    const Wait wait = c.start(*this);
    ASSERT_TRUE(wait.control && wait.indicator);
    // Waits for the call to reach the gateway, so that the checks below run during the wait and
    // not before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return callsOf(operation) == 1; }, 15'000));

    EXPECT_TRUE(wait.indicator->isVisible());
    EXPECT_FALSE(wait.control->isEnabled());
    EXPECT_LE(gap(wait.indicator, wait.control), TrunelFormView::tapSize) << "beside the control that started it";
    wait.again();
    wait.again();
    // Runs the event loop for a moment, so that a second call, had one been started, could arrive
    // before the count is read.
    QTest::qWait(100);
    EXPECT_EQ(callsOf(operation), 1) << "one call for the taps of one wait";

    // Until the reply: then the indicator stops, and the screen goes on or takes input again.
    ASSERT_TRUE(operation == u"logoutUser"
        || QTest::qWaitFor([&] { return !wait.indicator || !wait.indicator->isVisible(); }, 15'000));
    // The sign-out is followed through the session instead of the indicator: once no sign-out is
    // in flight and one more frame has run, exactly one exit request must be recorded.
    if (operation == u"logoutUser") {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !UserSession::of(*h->app).signOutInFlight(); }, 15'000));
        h->stepFrames(1);
        EXPECT_EQ(h->services.exitRequests(), 1);
    } else if (wait.control && wait.control->isVisible()) {
        // Reached only when the control still exists and is visible; a screen that the reply
        // replaced has nothing left to enable.
        EXPECT_TRUE(wait.control->isEnabled());
    }
    // Counted again after the reply, because a tap kept back during the wait would send its call
    // only now.
    EXPECT_EQ(callsOf(operation), 1);
}

INSTANTIATE_TEST_SUITE_P(Calls, WaitTest,
    ::testing::Values(WaitCase {"sign_in", "authenticateUser",
                          [](WaitTest& t) {
                              t.h->stepFrames(3);
                              auto* home = qobject_cast<TrunelHomeView*>(t.h->app->navigator().activeView());
                              QTest::keyClicks(home->txUsuario, QStringLiteral("cajero"));
                              QTest::keyClicks(home->txClave, QString::fromUtf16(gateway::DemoData::kDemoPassword));
                              tap(home->signInButton());
                              return Wait {home->signInButton(), home->biLogin, [home] {
                                               // Repeats the call in both ways this screen offers,
                                               // the button and Return in the password field.
                                               tap(home->signInButton());
                                               QTest::keyClick(home->txClave, Qt::Key_Return);
                                           }};
                          }},
        WaitCase {"deposit_accounts", "getCuentaDepositoBancoEmpresa",
            [](WaitTest& t) {
                auto* branch = t.show<TrunelSelSucursal>(demoUser(QStringLiteral("M")));
                tap(branch->btnSiguiente);
                // Read straight after the tap, so the status line has to be set before the reply,
                // within the click itself.
                EXPECT_EQ(branch->infoL->text(), QStringLiteral("Cargando Cuentas de Depósito..."));
                return Wait {branch->btnSiguiente, branch->biCarga, [branch] { tap(branch->btnSiguiente); }};
            }},
        WaitCase {"duplicate_cheque_check", "validaCheque",
            [](WaitTest& t) {
                auto* datos = t.show<TrunelDatosCheque>(demoUser(QStringLiteral("O")));
                // Must differ from the demo user's deposit account, or the form refuses the cheque
                // and sends no validaCheque.
                datos->txCuenta->setText(QStringLiteral("12345678500123456789"));
                datos->txSerial->setText(QStringLiteral("00001234"));
                datos->txMonto->setText(QStringLiteral("12,50"));
                tap(datos->btnSiguiente);
                EXPECT_TRUE(datos->infoL->isVisible()) << "the status line says what is awaited";
                return Wait {datos->btnSiguiente, datos->biCarga, [datos] { tap(datos->btnSiguiente); }};
            }},
        WaitCase {"send", "guardaDeposito",
            [](WaitTest& t) {
                Value cheque = datosCheque();
                cheque.asObject()->insert(QStringLiteral("ctaDeposito"), QStringLiteral("04570101880000012345"));
                cheque.asObject()->insert(QStringLiteral("param"), demoUser(QStringLiteral("M")));
                TrunelGetCheque* s = t.h->push(cheque);
                // Two captures have to come before the save button is tapped.
                t.h->captureSide();
                t.h->captureSide();
                tap(ui(s).btnGuardar);
                EXPECT_TRUE(ui(s).btnGuardar->isVisible()) << "what started the wait stays in sight";
                EXPECT_EQ(ui(s).lbResumen->text(),
                    QStringLiteral("Cuenta del cheque: 01020304551234567890\nSerial: 12345678\nMonto: 100,50"));
                return Wait {ui(s).btnGuardar, ui(s).biProceso, [s] { tap(ui(s).btnGuardar); }};
            }},
        WaitCase {"sign_out", "logoutUser",
            [](WaitTest& t) {
                auto* branch = t.show<TrunelSelSucursal>(demoUser(QStringLiteral("M")));
                QTest::keyClick(branch, Qt::Key_Back);
                EXPECT_EQ(branch->infoL->text(), UserSession::backKeyText);
                EXPECT_TRUE(branch->alerta->isOpen());
                // No button started this call, so btnSiguiente serves as the control that must be
                // disabled while the sign-out runs.
                return Wait {
                    branch->btnSiguiente, branch->biCarga, [branch] { QTest::keyClick(branch, Qt::Key_Back); }};
            }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
