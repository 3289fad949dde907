#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "support/DepositScreenFixture.h"
#include "support/LogCapture.h"
#include "views/TrunelDatosCheque.h"
#include "views/TrunelGetCheque.h"
#include "views/TrunelSelSucursal.h"

using platform::model::ObservableList;
using platform::model::Value;
using platform::ui::IdleEvent;
using namespace Qt::StringLiterals;

// A sign-out ends the session's work: once it has begun, whatever its outcome, no reply pushes or pops
// a screen, the screen shown takes no input, and the only call that goes out is the sign-out, one at a
// time. After a failed sign-out the app stays open with the closing text and the next back key or idle
// stretch tries again.

namespace {

struct LateReplyCase
{
    const char* name;
    const char16_t* tipo;
    const char16_t* aprobacion; // the branch's automatic-approval flag
    const char* delayed; // the call whose reply comes after the back key
    const char16_t* logLine; // what the screen says of it
};

void PrintTo(const LateReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class LateReplyTest : public DepositScreenFixture, public ::testing::WithParamInterface<LateReplyCase>
{ };

TEST_P(LateReplyTest, AfterAFailedSignOutALateReplyPushesNothingAndOnlySignOutsGoOut)
{
    const LateReplyCase& c = GetParam();
    LogCapture log;
    resetStore(7, 3, 50, true, Value(QString::fromUtf16(c.aprobacion)));
    gateway.server().scriptFault(u"logoutUser"_s, u"Server.Processing"_s, u"caído"_s);
    gateway.server().scriptDelay(
        QString::fromLatin1(c.delayed), 1'000); // after the back key, even under the sanitizers
    gateway.server().scriptReply(u"validaCheque"_s, Value(false));
    const QString tipo = QString::fromUtf16(c.tipo);
    const Value datos = userData(tipo, demoBranches(), ObservableList::create({account(u"04570101880000012345"_s)}));
    platform::ui::View* screen = nullptr;
    QWidget* next = nullptr;
    if (tipo == u"M") {
        auto* branch = push<TrunelSelSucursal>(datos);
        next = branch->btnSiguiente;
        screen = branch;
    } else {
        auto* cheque = push<TrunelDatosCheque>(datos);
        cheque->txCuenta->setText(u"12345678500123456789"_s);
        cheque->txSerial->setText(u"00001234"_s);
        cheque->txMonto->setText(u"12,50"_s);
        next = cheque->btnSiguiente;
        screen = cheque;
    }
    shell->stepFrames(4);
    const int length = navigator().length();
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return callsOf(QString::fromLatin1(c.delayed)) == 1; }));

    QTest::keyClick(screen, Qt::Key_Back);
    ASSERT_TRUE(waitFor([&] { return session().logoutUserResult.token()->isComplete(); }));
    ASSERT_TRUE(waitFor([&] { return log.count(QString::fromUtf16(c.logLine)) == 1; })) << "the late reply came";
    shell->stepFrames(3);

    EXPECT_EQ(navigator().activeView(), screen) << "no screen pushed";
    EXPECT_EQ(navigator().length(), length);
    EXPECT_EQ(shell->services.exitRequests(), 0) << "a failed sign-out leaves the app open";
    auto* infoL = screen->findChild<QLabel*>(u"infoL"_s);
    const QString failed = UserSession::falloSalida + u". El servidor del banco tuvo un error."_s;
    EXPECT_EQ(infoL->text(), failed) << "the user hears that it failed, and why";
    EXPECT_TRUE(infoL->isVisible());
    EXPECT_EQ(screen->findChild<CustomPopComponent*>()->texto->text(), failed);

    // The screen takes no more input: next sends nothing.
    QTest::mouseClick(next, Qt::LeftButton);
    // A back key tries the sign-out again, and one more while that one is on its way adds nothing.
    gateway.server().scriptDelay(u"logoutUser"_s, 200);
    QTest::keyClick(screen, Qt::Key_Back);
    QTest::keyClick(screen, Qt::Key_Back);
    ASSERT_TRUE(waitFor([&] { return session().logoutUserResult.token()->isComplete(); }));
    QStringList operations;
    for (const auto& call : gateway.server().receivedCalls())
        operations.push_back(call.operation);
    EXPECT_EQ(operations, (QStringList {QString::fromLatin1(c.delayed), u"logoutUser"_s, u"logoutUser"_s}));
    EXPECT_EQ(stored("nroSeqDeposito").toNumber(), 7) << "the store is as it was";
    EXPECT_EQ(stored("cantCheques").toNumber(), 3);
    EXPECT_EQ(stored("totMonto").toNumber(), 50);
    EXPECT_TRUE(stored("depUnico").toBool());
}

INSTANTIATE_TEST_SUITE_P(Cases, LateReplyTest,
    ::testing::Values(LateReplyCase {"account_list_on_the_branch_screen", u"M", u"N", "getCuentaDepositoBancoEmpresa",
                          u"deposit accounts for a screen no longer active"},
        LateReplyCase {"cheque_check_on_the_cheque_data_screen", u"O", u"S", "validaCheque",
            u"a cheque check for a screen no longer active"}),
    [](const auto& info) { return std::string(info.param.name); });

class SignOutTest : public DepositScreenFixture
{ };

TEST_F(SignOutTest, AfterAFailedSignOutTheNextIdleStretchTriesAgainAndItsReplyClosesTheApp)
{
    gateway.server().scriptFault(u"logoutUser"_s, u"Server.Processing"_s, u"caído"_s);
    auto* screen = push<TrunelSelSucursal>(userData(u"M"_s, demoBranches()));
    shell->stepFrames(3);
    emit shell->services.userIdle(IdleEvent {UserSession::idleLimit});
    ASSERT_TRUE(waitFor([&] { return session().logoutUserResult.token()->isComplete(); }));
    EXPECT_TRUE(session().ended());
    emit shell->services.userIdle(IdleEvent {UserSession::idleLimit + 1});
    EXPECT_EQ(callsOf(u"logoutUser"_s), 1) << "the same stretch does not try again";

    gateway.server().clearScripts();
    for (int count : {1, 2, UserSession::idleLimit})
        emit shell->services.userIdle(IdleEvent {count});
    ASSERT_TRUE(waitFor([&] { return session().logoutUserResult.token()->isComplete(); }));
    EXPECT_EQ(callsOf(u"logoutUser"_s), 2);
    EXPECT_EQ(screen->infoL->text(), UserSession::idleText);
    shell->stepFrames(1);
    EXPECT_EQ(shell->services.exitRequests(), 1);
}

// On the capture screen the back key of a signed-out user is the session's: no pop, another try.
TEST_F(SignOutTest, OnTheCaptureScreenABackKeyAfterAFailedIdleSignOutTriesAgain)
{
    gateway.server().scriptFault(u"logoutUser"_s, u"Server.Processing"_s, u"caído"_s);
    const Value datos = userData(u"O"_s, {}, ObservableList::create({account(u"04570101880000012345"_s)}));
    push<TrunelDatosCheque>(datos);
    auto* capture = push<TrunelGetCheque>(Value::object());
    shell->stepFrames(2);
    emit shell->services.userIdle(IdleEvent {UserSession::idleLimit});
    ASSERT_TRUE(waitFor([&] { return session().logoutUserResult.token()->isComplete(); }));
    const QString failed = UserSession::falloSalida + u". El servidor del banco tuvo un error."_s;
    EXPECT_EQ(capture->findChild<CustomPopComponent*>()->texto->text(), failed);
    QTest::keyClick(capture, Qt::Key_Back);
    EXPECT_EQ(navigator().activeView(), capture) << "no pop once signed out";
    EXPECT_EQ(capture->findChild<CustomPopComponent*>()->texto->text(), UserSession::backKeyText);
    ASSERT_TRUE(waitFor([&] { return callsOf(u"logoutUser"_s) == 2; }));
}

} // namespace
