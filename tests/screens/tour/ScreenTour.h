#pragma once

#include <functional>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "DemoData.h"
#include "capture/CaptureHarness.h"
#include "platform/device/ReachabilityMonitor.h"
#include "platform/model/ObservableList.h"
#include "services/ParameterManager.h"
#include "services/session/OpenDeposit.h"
#include "support/StandInGateway.h"
#include "valueObjects/VOCuentaDeposito.h"
#include "valueObjects/VOSucursal.h"
#include "views/TrunelDatosCheque.h"
#include "views/TrunelHomeView.h"
#include "views/TrunelSelSucursal.h"

// The whole road as a clerk walks it, on the demo's phone (240 dpi, 480×800; landscape for the deposit
// screens), against the stand-in gateway, with a stop at every screen and at every wait while its
// reply is held. A test looks at each stop: its name, and the screen the user sees.
class ScreenTour
{
public:
    using Visit = std::function<void(const QString& stop, platform::ui::View& screen)>;

    // How long the gateway holds a reply at a busy stop: the stop is visited while it waits.
    static constexpr int holdMs = 600;

    explicit ScreenTour(Visit visit)
        : m_visit(std::move(visit))
    { }

    // Every stop in order; the first one that does not come ends the walk with its name.
    ::testing::AssertionResult walk()
    {
        if (!gw.started())
            return ::testing::AssertionFailure() << gw.error().toStdString();
        capture::resetStore();

        // Sign-in, typed; then the watched address unreachable; then the sign-in's wait.
        h.stepFrames(3);
        auto* home = active<TrunelHomeView>();
        if (!home)
            return failed("signin");
        QTest::keyClicks(home->txUsuario, QStringLiteral("gerente"));
        QTest::keyClicks(home->txClave, QString::fromUtf16(gateway::DemoData::kDemoPassword));
        visit("signin");
        if (auto* monitor = qobject_cast<platform::device::ScriptedReachabilityMonitor*>(home->monitor()))
            monitor->setAvailable(false);
        visit("signin-unreachable");
        if (!held(u"authenticateUser", [&] { capture::CaptureHarness::tap(home->signInButton()); }))
            return failed("signin-busy");
        visit("signin-busy");

        // The branch, and the wait for its deposit accounts.
        auto* branch = settled<TrunelSelSucursal>();
        if (!branch)
            return failed("branch");
        visit("branch");
        if (!held(u"getCuentaDepositoBancoEmpresa", [&] { capture::CaptureHarness::tap(branch->btnSiguiente); }))
            return failed("branch-busy");
        visit("branch-busy");

        // The cheque typed into one deposit; then the check of a branch that approves by itself.
        auto* datos = settled<TrunelDatosCheque>();
        if (!datos)
            return failed("cheque");
        QTest::mouseClick(datos->chbDeposito, Qt::LeftButton);
        type(datos, QStringLiteral("12345678500123456789"), QStringLiteral("00001111"), QStringLiteral("1234.5"));
        visit("cheque");
        ParameterManager::getInstance().setParameter(QStringLiteral("in_aprobc_automt"), QStringLiteral("S"));
        gw.server().scriptReply(QStringLiteral("validaCheque"), platform::model::Value(false));
        if (!held(u"validaCheque", [&] { capture::CaptureHarness::tap(datos->btnSiguiente); }))
            return failed("cheque-busy");
        visit("cheque-busy");

        // The capture, step by step, then the send's wait.
        auto* capture = settled<TrunelGetCheque>();
        if (!capture)
            return failed("capture-start");
        ParameterManager::getInstance().setParameter(QStringLiteral("in_aprobc_automt"), QStringLiteral("N"));
        visit("capture-start");
        h.startCamera();
        visit("capture-guide");
        h.take();
        for (int i = 0; i < 6; ++i)
            for (QWidget* nudge : {ui(capture).btn_X1, ui(capture).btn_X2, ui(capture).btn_Y1, ui(capture).btn_Y2})
                capture::CaptureHarness::tap(nudge);
        visit("capture-trimmed");
        h.accept();
        h.stepFrames(1); // the live view for the back
        h.camera->deliverFrame();
        visit("capture-back");
        h.captureSide();
        visit("capture-send");
        if (!held(u"guardaDeposito", [&] { capture::CaptureHarness::tap(ui(capture).btnGuardar); }))
            return failed("capture-sending");
        visit("capture-sending");

        // Back on the cheque data: what the bank received; then a refused amount's message.
        datos = settled<TrunelDatosCheque>();
        if (!datos)
            return failed("cheque-received");
        visit("cheque-received");
        type(datos, QStringLiteral("12345678500123456789"), QStringLiteral("00002222"), QStringLiteral("1234,567"));
        capture::CaptureHarness::tap(datos->btnSiguiente);
        if (!datos->alerta->isOpen())
            return failed("cheque-message");
        visit("cheque-message");

        // Back to the branch, and the sign-out's wait.
        QTest::keyClick(datos, Qt::Key_Back);
        branch = settled<TrunelSelSucursal>();
        if (!branch)
            return failed("signout-busy");
        if (!held(u"logoutUser", [&] { QTest::keyClick(branch, Qt::Key_Back); }))
            return failed("signout-busy");
        visit("signout-busy");
        return ::testing::AssertionSuccess();
    }

    gateway::testing::StandInGateway gw; // first: the screens' proxies read its address
    capture::CaptureHarness h;

private:
    template <typename V> V* active() { return qobject_cast<V*>(h.app->navigator().activeView()); }

    // The screen once the navigator shows it and its placement has run.
    template <typename V> V* settled()
    {
        if (!QTest::qWaitFor([&] { return active<V>() != nullptr && !OpenDeposit::of(*h.app).sending(); }, 15'000))
            return nullptr;
        h.stepFrames(4);
        return active<V>();
    }

    // Starts a call whose reply the gateway holds; true once the gateway has it.
    bool held(QStringView operation, const std::function<void()>& start)
    {
        const QString op = operation.toString();
        gw.server().scriptDelay(op, holdMs);
        const auto calls = [&] {
            int n = 0;
            for (const auto& call : gw.server().receivedCalls())
                n += call.operation == op ? 1 : 0;
            return n;
        };
        const int before = calls();
        start();
        const bool arrived = QTest::qWaitFor([&] { return calls() > before; }, 15'000);
        gw.server().scriptDelay(op, 0); // the next call of it is answered at once
        return arrived;
    }

    void type(TrunelDatosCheque* datos, const QString& cuenta, const QString& serial, const QString& monto)
    {
        h.stage.activateWindow(); // focus moves as it does for a user: leaving the amount formats it
        QApplication::setActiveWindow(&h.stage);
        for (QLineEdit* field : {datos->txCuenta, datos->txSerial, datos->txMonto})
            field->clear();
        QTest::keyClicks(datos->txCuenta, cuenta);
        QTest::keyClicks(datos->txSerial, serial);
        datos->txMonto->setFocus();
        QTest::keyClicks(datos->txMonto, monto);
        datos->txSerial->setFocus(); // leaving the amount formats it
        h.stepFrames(1);
    }

    void visit(const char* stop)
    {
        QCoreApplication::processEvents();
        if (auto* screen = h.app->navigator().activeView())
            m_visit(QString::fromLatin1(stop), *screen);
    }

    static ::testing::AssertionResult failed(const char* stop)
    {
        return ::testing::AssertionFailure() << "the tour did not reach " << stop;
    }

    Visit m_visit;
};
