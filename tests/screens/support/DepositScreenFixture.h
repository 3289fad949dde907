/*
 * Gives each deposit-screen test a running gateway and an app shell of its own, while the
 * parameter store is a process-wide singleton that has to be put back to known values. Both
 * members are constructed before SetUp runs, so the app already exists when the store is reset. A
 * test then builds sign-in data with the static helpers, pushes a screen with it, and reads the
 * outcome from the view, the store or the gateway's recorded calls.
 */
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "Trunel.h"
#include "comp/CustomPopComponent.h"
#include "platform/model/ObservableList.h"
#include "platform/ui/View.h"
#include "services/ParameterManager.h"
#include "services/session/UserSession.h"
#include "support/StandInGateway.h"
#include "support/UiHarness.h"
#include "valueObjects/VOCuentaDeposito.h"
#include "valueObjects/VOSucursal.h"

// The deposit screens against the stand-in gateway (its demo company "0815" with branches 0001,
// 0002 and 0003), on a stage of the authoring density so that one layout unit is one pixel.
class DepositScreenFixture : public ::testing::Test
{
protected:
    using Value = platform::model::Value;

    static platform::ui::DeviceProfile device(QSize portrait = {800, 960})
    {
        return {platform::ui::DensityClass::Dpi320, portrait};
    }

    void SetUp() override
    {
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs without a gateway.
        ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
        resetStore();
    }

    // Overwrites the five parameters, since values written by an earlier test in the same process
    // would otherwise remain. A test that needs another starting state calls this again with its
    // own values.
    static void resetStore(double nro = 0, double cant = 1, double tot = 0, bool unico = false,
        const Value& aprobacion = Value(QStringLiteral("N")))
    {
        ParameterManager& store = ParameterManager::getInstance();
        store.setParameter(QStringLiteral("nroSeqDeposito"), nro);
        store.setParameter(QStringLiteral("cantCheques"), cant);
        store.setParameter(QStringLiteral("totMonto"), tot);
        store.setParameter(QStringLiteral("depUnico"), unico);
        store.setParameter(QStringLiteral("in_aprobc_automt"), aprobacion);
    }
    static Value stored(const char* key)
    {
        return ParameterManager::getInstance().getParameter(QString::fromLatin1(key));
    }

    static Value branch(const QString& code, const QString& name, const QString& aprobacion = QStringLiteral("N"))
    {
        auto b = std::make_shared<valueObjects::VOSucursal>();
        b->set_co_sucurs(code);
        b->set_nb_sucurs(name);
        b->set_co_emprsa(QStringLiteral("0815"));
        b->set_in_aprobc_automt(aprobacion);
        return b;
    }
    static Value account(const QString& number)
    {
        auto a = std::make_shared<valueObjects::VOCuentaDeposito>();
        a->set_nu_cta_depost(number);
        // The bank code is the first four characters of the account number: "04570101880000012345"
        // gives "0457".
        a->set_co_banco(number.left(4));
        return a;
    }
    // Only 0002 carries "S"; the other two take the default "N", so a test can cover both settings
    // by switching branch.
    static Value demoBranches()
    {
        return platform::model::ObservableList::create(
            {branch(QStringLiteral("0001"), QStringLiteral("Caracas Centro")),
                branch(QStringLiteral("0002"), QStringLiteral("Valencia Norte"), QStringLiteral("S")),
                branch(QStringLiteral("0003"), QStringLiteral("Maracaibo"))});
    }

    // The user data as the sign-in leaves it, for a user of the given type.
    static Value userData(const QString& tipo, const Value& sucursales = {}, const Value& cuentas = {})
    {
        Value datos = Value::object();
        auto o = datos.asObject();
        o->insert(QStringLiteral("fe_regist_usuar"), QStringLiteral("2024-01-15"));
        o->insert(QStringLiteral("co_emprsa"), QStringLiteral("0815"));
        o->insert(QStringLiteral("co_sucurs"), QStringLiteral("0001"));
        o->insert(QStringLiteral("tipo_usuar"), tipo);
        // Only the exact type "M" yields "gerente"; every other value, an empty one included,
        // yields "cajero".
        o->insert(QStringLiteral("usuario"), tipo == u"M" ? QStringLiteral("gerente") : QStringLiteral("cajero"));
        o->insert(QStringLiteral("banco"), Trunel::BANCO);
        // A list that is not passed leaves its key out altogether, unlike macAddress below, which
        // is present and holds null.
        if (!sucursales.isUndefined())
            o->insert(QStringLiteral("sucursales"), sucursales);
        if (!cuentas.isUndefined())
            o->insert(QStringLiteral("cuentas"), cuentas);
        o->insert(QStringLiteral("macAddress"), Value::null());
        return datos;
    }

    // The result is null when the active view after the push is not a V, because active() uses
    // qobject_cast; check it before use.
    template <typename V> V* push(const Value& data)
    {
        shell->app->navigator().pushView<V>(data);
        return active<V>();
    }
    template <typename V> V* active() { return qobject_cast<V*>(shell->app->navigator().activeView()); }
    platform::ui::ViewNavigator& navigator() { return shell->app->navigator(); }

    // Keeps processing events while it polls, so replies can arrive, and returns as soon as the
    // condition holds or false after 15 seconds.
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 15'000); }
    // Objects released with deleteLater() are destroyed only when this event is delivered; the
    // null receiver covers all objects.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    int callsOf(const QString& operation)
    {
        int n = 0;
        for (const auto& call : gateway.server().receivedCalls())
            n += call.operation == operation ? 1 : 0;
        return n;
    }
    UserSession& session() { return UserSession::of(*shell->app); }

    // The sign-out of a screen: its status line and pop-up show the text, the gateway is told the
    // user's name, and the app asks to exit one frame after the reply, whatever the reply says.
    void expectSignOut(platform::ui::View& screen, const QString& text, const QString& usuario)
    {
        auto* infoL = screen.findChild<QLabel*>(QStringLiteral("infoL"));
        ASSERT_NE(infoL, nullptr);
        EXPECT_TRUE(infoL->isVisible());
        EXPECT_EQ(infoL->text(), text);
        auto* alerta = screen.findChild<CustomPopComponent*>();
        ASSERT_NE(alerta, nullptr);
        EXPECT_TRUE(alerta->isOpen());
        EXPECT_EQ(alerta->texto->text(), text);
        ASSERT_TRUE(waitFor([&] { return session().logoutUserResult.token()->isComplete(); }));
        const auto& calls = gateway.server().receivedCalls();
        ASSERT_FALSE(calls.empty());
        // Looks at the last recorded call, so a request sent after the sign-out would fail this
        // check.
        EXPECT_EQ(calls.back().operation, QStringLiteral("logoutUser"));
        EXPECT_EQ(calls.back().arguments.at(0).toText(), usuario);
        EXPECT_EQ(shell->services.exitRequests(), 0) << "the exit comes on the next frame";
        shell->stepFrames(1);
        EXPECT_EQ(shell->services.exitRequests(), 1);
    }

    static bool saveScreenshot(const QImage& shot, const QString& name)
    {
        const QString dir = QStringLiteral(TRUNEL_SCREENSHOT_DIR);
        // mkpath also succeeds when the directory already exists; if it fails, the save is not
        // attempted.
        return QDir().mkpath(dir) && shot.save(dir + u'/' + name, "PNG");
    }

    gateway::testing::StandInGateway gateway; // first: the screens' proxies read its address
    // Being declared after the gateway, the shell is also destroyed before it, so the gateway
    // outlives the app that uses it.
    std::unique_ptr<UiHarness<Trunel>> shell = std::make_unique<UiHarness<Trunel>>(device());
};
