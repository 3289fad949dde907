/*
 * Drives whole sends from the cheque-data screen and checks three records against each other: the
 * calls the gateway received, the rows in its database and the deposit counters in the parameter
 * store. A test usually scripts a delay on one operation, taps save, waits until the gateway has
 * that call and acts while the reply is pending. It then waits for the chain to end and compares.
 * The stored count is the place of the next cheque, so an untouched store reads 0, 1, 0 and one
 * saved cheque of 10 in deposit n leaves n, 2, 10.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

#include "AppSettings.h"
#include "CaptureHarness.h"
#include "platform/model/ObservableList.h"
#include "platform/remoting/HttpsChannel.h"
#include "platform/ui/LinkLabel.h"
#include "services/session/UserSession.h"
#include "support/CuttingRelay.h"
#include "support/StandInGateway.h"
#include "valueObjects/VOCuentaDeposito.h"
#include "valueObjects/VODeposito.h"
#include "views/TrunelDatosCheque.h"

// The orders of events around a send that once corrupted a deposit or lost a cheque: slow, failed,
// dropped and late replies, back keys, an idle sign-out and a new deposit in between. The whole road
// from the cheque-data screen runs against the stand-in gateway through a relay that can cut a reply;
// each test then reads what the gateway stored and what the parameter store holds.

namespace {

using namespace capture;
using gateway::testing::CuttingRelay;
using gateway::testing::StandInGateway;
using platform::model::Value;
using valueObjects::VODeposito;

// The account typed for the cheque itself; the one below is the account the money goes into,
// handed over with the user data.
const QString kCuenta = QStringLiteral("12345678500123456789");
const QString kCtaDeposito = QStringLiteral("04570101880000012345");

// One row of the gateway's cheque table, compared on deposit number, serial and amount together,
// so a cheque filed under the wrong deposit fails even when its serial and amount are right.
struct StoredCheque
{
    double deposit;
    QString serial;
    double monto;
    friend bool operator==(const StoredCheque&, const StoredCheque&) = default;
};
// Lets gtest print the fields when a comparison fails, where it would otherwise dump the raw bytes
// of the struct.
std::ostream& operator<<(std::ostream& os, const StoredCheque& c)
{
    return os << "{" << c.deposit << ", " << c.serial.toStdString() << ", " << c.monto << "}";
}

// Fixture for the whole road. Its wait helpers run the event loop, so replies, timers and screen
// changes are handled while a test waits. Helpers that return a screen report failure as null,
// because gtest's ASSERT macros work only in functions returning void; callers check the pointer
// before they use it.
class SendOrderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gw.started()) << gw.error().toStdString();
        ASSERT_TRUE(relay.listening());
        resetStore();
        // Must be set before the harness is built, so that the app's calls go through the relay,
        // which can cut a reply, and not straight to the gateway.
        AppSettings::ENDPOINT = relay.url().toString(); // the gateway restores it when it goes
        h = std::make_unique<CaptureHarness>();
        Value datos = datosUsuario();
        auto o = datos.asObject();
        o->insert(QStringLiteral("co_emprsa"), QStringLiteral("0815"));
        o->insert(QStringLiteral("co_sucurs"), QStringLiteral("0001"));
        o->insert(QStringLiteral("tipo_usuar"), QStringLiteral("O"));
        o->insert(QStringLiteral("usuario"), QStringLiteral("cajero"));
        auto account = std::make_shared<valueObjects::VOCuentaDeposito>();
        account->set_nu_cta_depost(kCtaDeposito);
        // The cheque-data screen gets this list of one account to deposit into.
        o->insert(QStringLiteral("cuentas"), platform::model::ObservableList::create({Value(account)}));
        h->app->navigator().pushView<TrunelDatosCheque>(datos);
        h->stepFrames(4);
    }
    void TearDown() override
    {
        // The app and its screens go first, so nothing of theirs can still write to the parameter
        // store after it is put back for the next test.
        h.reset();
        resetStore();
    }

    // Null when another view is on top. The tests use this to tell that a saved cheque has brought
    // the user back from the capture screen.
    TrunelDatosCheque* datos() const { return qobject_cast<TrunelDatosCheque*>(h->app->navigator().activeView()); }
    OpenDeposit& deposit() const { return OpenDeposit::of(*h->app); }

    void gatherIntoOneDeposit()
    {
        QCheckBox* box = datos()->chbDeposito;
        // Clicks near the left edge at half height, because the clickable part of a check box need
        // not reach the middle of a wide widget.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(10, box->height() / 2));
        ASSERT_TRUE(box->isChecked());
    }

    // Types the cheque on the cheque-data screen, goes on, and takes and accepts both sides.
    TrunelGetCheque* photographed(const QString& serial, const QString& monto)
    {
        // Null here means that an earlier send did not return to the cheque-data screen.
        TrunelDatosCheque* d = datos();
        if (!d)
            return nullptr;
        QTest::keyClicks(d->txCuenta, kCuenta);
        QTest::keyClicks(d->txSerial, serial);
        QTest::keyClicks(d->txMonto, monto);
        CaptureHarness::tap(d->btnSiguiente);
        TrunelGetCheque* s = h->screen();
        if (!s)
            return nullptr;
        h->stepFrames(2);
        // One call takes and accepts one side: first the front, then the back. The save button
        // shows only once both are in, which is what the return value below checks.
        h->captureSide();
        h->captureSide();
        return ui(s).btnGuardar->isVisible() ? s : nullptr;
    }

    // True at once when nothing is being sent, so it has to follow the tap that starts the send.
    // It tells that the chain ended, not that it succeeded; the test must check the outcome
    // itself. Gives up after 15 seconds.
    bool sendEnds() const
    {
        return QTest::qWaitFor([this] { return !deposit().sending(); }, 15'000);
    }
    // Returns once the gateway has received the operation, which with a scripted delay is before
    // the app has its reply. The received calls are not cleared within a test here, so this can
    // wait only for the first call of an operation; for a later one it would be true at once.
    bool called(const char* operation) const
    {
        return QTest::qWaitFor([&] { return count(operation) > 0; }, 15'000);
    }
    int count(const char* operation) const
    {
        int n = 0;
        for (const auto& c : gw.server().receivedCalls())
            n += c.operation == QLatin1String(operation) ? 1 : 0;
        return n;
    }
    // The deposit headers sent with one operation, oldest first. Use it only for calls whose first
    // argument is a header, that is guardaDeposito and actualizaEncabezado.
    std::vector<std::shared_ptr<VODeposito>> headers(const char* operation) const
    {
        std::vector<std::shared_ptr<VODeposito>> found;
        for (const auto& c : gw.server().receivedCalls())
            if (c.operation == QLatin1String(operation))
                found.push_back(c.arguments.at(0).asRecordOf<VODeposito>());
        return found;
    }
    // The back key while the send runs: held, with a word why.
    void pressBackMidSend(TrunelGetCheque* s)
    {
        QTest::keyClick(s, Qt::Key_Back);
        EXPECT_EQ(h->screen(), s) << "the back key waits for the send";
        EXPECT_EQ(ui(s).lbMsj->text(), TrunelGetCheque::esperaEnvio);
    }

    // What the gateway stored, as an outside observer reads it.
    std::vector<Stored> depositsStored() const
    {
        // Sorted by deposit number, so a test can compare rows by position.
        std::vector<Stored> out;
        query(QStringLiteral("SELECT nu_seq_depost, ca_chequs, mo_chequs FROM deposito ORDER BY nu_seq_depost"),
            [&](const QSqlQuery& q) {
                out.push_back({q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()});
            });
        return out;
    }
    std::vector<StoredCheque> chequesStored() const
    {
        std::vector<StoredCheque> out;
        query(QStringLiteral("SELECT nu_seq_depost, nu_serial_cheq, mo_cheq FROM cheque ORDER BY nu_seq_cheq"),
            [&](const QSqlQuery& q) {
                out.push_back({q.value(0).toDouble(), q.value(1).toString(), q.value(2).toDouble()});
            });
        return out;
    }
    // Opens the gateway's SQLite file over a connection of its own and hands each row to the
    // callback. The record passed in is valid only during that call, so callers copy the values
    // out.
    void query(const QString& sql, const std::function<void(const QSqlQuery&)>& row) const
    {
        {
            // The inner block ends the life of the query and the database handle before
            // removeDatabase runs; Qt warns that a connection is still in use, and its queries
            // stop working, if handles outlive it.
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("send-order"));
            db.setDatabaseName(gw.dbFile());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql));
            while (q.next())
                row(q);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("send-order"));
    }

    // Mutable so that the const helpers can reach the server. The order of these members matters:
    // the relay needs the gateway's address when it is built, and destruction runs backwards, so
    // the gateway goes last.
    mutable StandInGateway gw;
    CuttingRelay relay {gw.server().url()};
    std::unique_ptr<CaptureHarness> h;
};

// ---- two cheques of one deposit, the first send slow

class SlowFirstSendTest : public SendOrderTest, public ::testing::WithParamInterface<const char*>
{ };

// The parameter names the call that is slow. Cheques of 10 and 20 must give a create with count 1
// and total 10, then an update with count 2 and total 30.
TEST_P(SlowFirstSendTest, TheSecondChequeJoinsTheSameDepositWithTheRightCountAndTotal)
{
    gatherIntoOneDeposit();
    TrunelGetCheque* a = photographed(QStringLiteral("00000001"), QStringLiteral("10"));
    ASSERT_NE(a, nullptr);
    gw.server().scriptDelay(QString::fromLatin1(GetParam()), slowReplyMs);
    CaptureHarness::tap(ui(a).btnGuardar);
    ASSERT_TRUE(called(GetParam()));
    pressBackMidSend(a);
    pressBackMidSend(a);
    ASSERT_TRUE(sendEnds());
    ASSERT_NE(datos(), nullptr) << "saved: back to the cheque data";
    // Without this the second cheque would meet the same delay.
    gw.server().clearScripts();

    TrunelGetCheque* b = photographed(QStringLiteral("00000002"), QStringLiteral("20"));
    ASSERT_NE(b, nullptr);
    CaptureHarness::tap(ui(b).btnGuardar);
    ASSERT_TRUE(sendEnds());

    const auto created = headers("guardaDeposito");
    const auto updated = headers("actualizaEncabezado");
    // The sizes are asserted, not just expected, because the lines below index into the lists.
    ASSERT_EQ(created.size(), 1U) << "one deposit opened";
    ASSERT_EQ(updated.size(), 1U);
    EXPECT_EQ(created[0]->ca_chequs(), 1);
    EXPECT_EQ(created[0]->mo_chequs(), 10);
    EXPECT_EQ(updated[0]->ca_chequs(), 2);
    EXPECT_EQ(updated[0]->mo_chequs(), 30);
    const auto deposits = depositsStored();
    ASSERT_EQ(deposits.size(), 1U);
    const double n = deposits[0].nro;
    EXPECT_EQ(deposits[0], (Stored {n, 2, 30}));
    EXPECT_EQ(chequesStored(),
        (std::vector<StoredCheque> {{n, QStringLiteral("00000001"), 10}, {n, QStringLiteral("00000002"), 20}}));
    // Two cheques are in, so the next would be the third: count 3, total 10 + 20 = 30.
    EXPECT_EQ(stored(), (Stored {n, 3, 30}));
}

// Runs the test with the delay on the header call, before the deposit has a number, and again on
// the cheque call, when it has one.
INSTANTIATE_TEST_SUITE_P(Calls, SlowFirstSendTest, ::testing::Values("guardaDeposito", "guardaCheque"));

// ---- a first send that fails while the user tries to go on

TEST_F(SendOrderTest, AFailingFirstSendHoldsTheScreenRefusesASecondAndIsSentOnceMore)
{
    gatherIntoOneDeposit();
    TrunelGetCheque* a = photographed(QStringLiteral("00000001"), QStringLiteral("10"));
    ASSERT_NE(a, nullptr);
    gw.server().scriptDelay(QStringLiteral("guardaDeposito"), slowReplyMs);
    // Delay and code work together: the refusal arrives only after the wait, which leaves time for
    // the back key and the second tap.
    gw.server().scriptCode(QStringLiteral("guardaDeposito"), -3, QStringLiteral("Servicio no disponible"));
    CaptureHarness::tap(ui(a).btnGuardar);
    ASSERT_TRUE(called("guardaDeposito"));
    pressBackMidSend(a);
    CaptureHarness::tap(ui(a).btnGuardar); // a second send of the same deposit while the first runs
    // Asks the deposit directly as well, so the refusal of a second send is shown to be its own
    // and not just the button's.
    EXPECT_FALSE(deposit().send({a->data(), a->cheque(), a->pictures().front(), a->pictures().back()}));
    ASSERT_TRUE(sendEnds());
    EXPECT_EQ(count("guardaDeposito"), 1);
    EXPECT_EQ(ui(a).alerta->texto->text(), OpenDeposit::falloInsertar + u"Servicio no disponible");
    EXPECT_TRUE(depositsStored().empty());
    // A refused header leaves the store as it was: no number, the first cheque still to come,
    // total 0.
    EXPECT_EQ(stored(), (Stored {0, 1, 0}));

    gw.server().clearScripts();
    CaptureHarness::tap(ui(a).btnGuardar);
    ASSERT_TRUE(sendEnds());
    TrunelGetCheque* b = photographed(QStringLiteral("00000002"), QStringLiteral("20"));
    ASSERT_NE(b, nullptr);
    CaptureHarness::tap(ui(b).btnGuardar);
    ASSERT_TRUE(sendEnds());

    const auto deposits = depositsStored();
    ASSERT_EQ(deposits.size(), 1U);
    const double n = deposits[0].nro;
    // The refused attempt left no trace in the count: two cheques, 10 + 20 = 30.
    EXPECT_EQ(deposits[0], (Stored {n, 2, 30}));
    EXPECT_EQ(chequesStored().size(), 2U);
    EXPECT_EQ(stored(), (Stored {n, 3, 30}));
}

// ---- the back key, then an idle sign-out

class IdleSignOutMidSendTest : public SendOrderTest, public ::testing::WithParamInterface<const char*>
{ };

// The parameter names the call that is on its way when the idle limit strikes. That call still
// runs to its end and its result is recorded, but the chain must not go on to a next step.
TEST_P(IdleSignOutMidSendTest, NothingIsSentAfterTheSignOutAndNoScreenMoves)
{
    const bool headerOut = QLatin1String(GetParam()) == QLatin1String("guardaDeposito");
    TrunelGetCheque* a = photographed(QStringLiteral("00000001"), QStringLiteral("10"));
    ASSERT_NE(a, nullptr);
    // A copy of the bytes, to compare with what the screen holds after the send has stopped.
    const QByteArray front = *a->pictures().front();
    gw.server().scriptDelay(QString::fromLatin1(GetParam()), slowReplyMs);
    CaptureHarness::tap(ui(a).btnGuardar);
    ASSERT_TRUE(called(GetParam()));
    pressBackMidSend(a);
    // Raises the idle event by hand, so the test need not wait out the real limit.
    emit h->services.userIdle(platform::ui::IdleEvent {UserSession::idleLimit});
    EXPECT_EQ(ui(a).alerta->texto->text(), UserSession::idleText);
    ASSERT_TRUE(sendEnds());
    ASSERT_TRUE(called("logoutUser"));
    h->stepFrames(1);

    // The screen below, the cheque data and the capture screen are still stacked. A normal save
    // would have closed the capture screen.
    EXPECT_EQ(h->app->navigator().length(), 3) << "nothing popped";
    EXPECT_EQ(h->screen(), a);
    const auto& calls = gw.server().receivedCalls();
    const auto signOut
        = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.operation == u"logoutUser"; });
    // Starts at the first sign-out, which the wait above guarantees is in the list, and lets
    // nothing but further sign-outs follow.
    for (auto c = signOut; c != calls.end(); ++c)
        EXPECT_EQ(c->operation, QStringLiteral("logoutUser")) << "only the sign-out goes out after it";
    const auto deposits = depositsStored();
    ASSERT_EQ(deposits.size(), 1U);
    const double n = deposits[0].nro;
    // The header is on file in both cases and already announces one cheque of 10, even where that
    // cheque was never sent.
    EXPECT_EQ(deposits[0], (Stored {n, 1, 10}));
    if (headerOut) {
        EXPECT_EQ(count("guardaCheque"), 0);
        EXPECT_TRUE(chequesStored().empty());
        // The deposit number is kept but the cheque is not counted, so the count stays at 1 and
        // the total at 0.
        EXPECT_EQ(stored(), (Stored {n, 1, 0}));
        EXPECT_EQ(a->pictures().front(), front) << "the cheque not sent keeps its pictures";
    } else {
        EXPECT_EQ(chequesStored(), (std::vector<StoredCheque> {{n, QStringLiteral("00000001"), 10}}));
        EXPECT_EQ(stored(), (Stored {n, 2, 10})) << "the cheque the gateway saved is counted";
    }
    EXPECT_EQ(h->services.exitRequests(), 1);
}

// Covers a sign-out between header and cheque, and one after the cheque has gone out.
INSTANTIATE_TEST_SUITE_P(Calls, IdleSignOutMidSendTest, ::testing::Values("guardaDeposito", "guardaCheque"));

// ---- the back key, then a new deposit

TEST_F(SendOrderTest, ANewDepositAfterAHeldSendOpensASecondDepositForTheNextCheque)
{
    gatherIntoOneDeposit();
    TrunelGetCheque* a = photographed(QStringLiteral("00000001"), QStringLiteral("10"));
    ASSERT_NE(a, nullptr);
    gw.server().scriptDelay(QStringLiteral("guardaCheque"), slowReplyMs);
    CaptureHarness::tap(ui(a).btnGuardar);
    ASSERT_TRUE(called("guardaCheque"));
    pressBackMidSend(a);
    ASSERT_TRUE(sendEnds());
    gw.server().clearScripts();
    ASSERT_NE(datos(), nullptr);
    h->stepFrames(2);
    ASSERT_TRUE(datos()->lbReinicia->isVisible()) << "a deposit is open";
    // Starting anew drops the number of the open deposit and puts the count back to 1 and the
    // total to 0, so the next header is a create and not an update.
    QTest::mouseClick(datos()->lbReinicia, Qt::LeftButton);
    EXPECT_EQ(stored(), (Stored {0, 1, 0}));

    TrunelGetCheque* b = photographed(QStringLiteral("00000002"), QStringLiteral("20"));
    ASSERT_NE(b, nullptr);
    CaptureHarness::tap(ui(b).btnGuardar);
    ASSERT_TRUE(sendEnds());

    const auto deposits = depositsStored();
    ASSERT_EQ(deposits.size(), 2U);
    const double n1 = deposits[0].nro;
    const double n2 = deposits[1].nro;
    EXPECT_EQ(deposits, (std::vector<Stored> {{n1, 1, 10}, {n2, 1, 20}}));
    EXPECT_EQ(chequesStored(),
        (std::vector<StoredCheque> {{n1, QStringLiteral("00000001"), 10}, {n2, QStringLiteral("00000002"), 20}}));
    // The store speaks for the second deposit alone: one cheque of 20 in it, the next would be its
    // second.
    EXPECT_EQ(stored(), (Stored {n2, 2, 20}));
}

// ---- the back key, then a refused header and a dropped cheque call

TEST_F(SendOrderTest, ARefusedHeaderThenADroppedChequeCallAreShownAndTheChequeIsStoredOnce)
{
    TrunelGetCheque* a = photographed(QStringLiteral("00000001"), QStringLiteral("10"));
    ASSERT_NE(a, nullptr);
    const QByteArray front = *a->pictures().front();
    gw.server().scriptDelay(QStringLiteral("guardaDeposito"), slowReplyMs);
    gw.server().scriptCode(QStringLiteral("guardaDeposito"), -3, QStringLiteral("Cuenta bloqueada"));
    CaptureHarness::tap(ui(a).btnGuardar);
    ASSERT_TRUE(called("guardaDeposito"));
    pressBackMidSend(a);
    ASSERT_TRUE(sendEnds());
    const QString refused = OpenDeposit::falloInsertar + u"Cuenta bloqueada";
    EXPECT_EQ(ui(a).lbMsj->text(), refused);
    EXPECT_EQ(ui(a).alerta->texto->text(), refused);
    EXPECT_EQ(stored(), (Stored {0, 1, 0}));
    EXPECT_TRUE(depositsStored().empty());

    // The retry's cheque call is saved by the gateway, and its answer is lost on the way back.
    gw.server().clearScripts();
    gw.server().scriptDelay(QStringLiteral("guardaCheque"), slowReplyMs);
    CaptureHarness::tap(ui(a).btnGuardar);
    ASSERT_TRUE(called("guardaCheque"));
    // Armed only after the gateway has the cheque call. Earlier, the cut would hit the reply to
    // the header instead; the scripted delay leaves the time to do it here.
    relay.cutNextReply();
    pressBackMidSend(a);
    ASSERT_TRUE(sendEnds());
    EXPECT_EQ(relay.cuts(), 1);
    EXPECT_EQ(ui(a).lbMsj->text(),
        OpenDeposit::falloCheque + u"Se perdió la conexión con el banco. Es posible que el banco la haya recibido."
            + OpenDeposit::verificaAntes)
        << ui(a).lbMsj->text().toStdString();
    EXPECT_EQ(ui(a).alerta->texto->text(), ui(a).lbMsj->text());
    EXPECT_TRUE(ui(a).btnGuardar->isVisible());
    EXPECT_EQ(a->pictures().front(), front);
    const auto deposits = depositsStored();
    ASSERT_EQ(deposits.size(), 1U);
    const double n = deposits[0].nro;
    // The header's number is stored, but the lost reply leaves the cheque open, so count and total
    // stay at 1 and 0.
    EXPECT_EQ(stored(), (Stored {n, 1, 0})) << "not counted yet: nobody knows";

    // The next try asks first, finds the cheque on file and counts it once.
    gw.server().clearScripts();
    CaptureHarness::tap(ui(a).btnGuardar);
    ASSERT_TRUE(sendEnds());
    EXPECT_EQ(count("validaCheque"), 1);
    EXPECT_EQ(count("guardaCheque"), 1) << "not sent again";
    EXPECT_EQ(chequesStored(), (std::vector<StoredCheque> {{n, QStringLiteral("00000001"), 10}}));
    EXPECT_EQ(stored(), (Stored {n, 2, 10}));
    ASSERT_NE(datos(), nullptr) << "it moves on to the next cheque";
    // The capture screen has closed, so the notice that the bank already had the cheque appears on
    // the cheque-data screen.
    auto* alerta = datos()->findChild<CustomPopComponent*>();
    EXPECT_TRUE(alerta->isOpen());
    EXPECT_EQ(alerta->texto->text(), OpenDeposit::yaEnElBanco + u"00000001");
}

// ---- a cheque call that times out, then the retry

class TimedOutChequeTest : public SendOrderTest, public ::testing::WithParamInterface<bool>
{ };

// The parameter says whether the gateway saved the cheque before the app gave up on the reply. The
// app cannot tell the two apart, so its message is the same and only the question asked at the
// retry decides whether the cheque is sent again.
TEST_P(TimedOutChequeTest, TheRetryAsksFirstAndTheChequeIsStoredOnce)
{
    const bool savedBeforeTheTimeOut = GetParam();
    const auto channel = platform::remoting::HttpsChannel::shared(QUrl(AppSettings::ENDPOINT));
    const auto deadline = channel->callDeadline();
    TrunelGetCheque* a = photographed(QStringLiteral("00000001"), QStringLiteral("10"));
    ASSERT_NE(a, nullptr);
    // The slow header leaves time to shorten the deadline before the cheque call goes out.
    gw.server().scriptDelay(QStringLiteral("guardaDeposito"), slowReplyMs);
    // Twice the deadline set below, so the reply is sure to come too late.
    gw.server().scriptDelay(QStringLiteral("guardaCheque"), 4 * slowReplyMs);
    if (!savedBeforeTheTimeOut)
        gw.server().scriptFault(
            QStringLiteral("guardaCheque"), QStringLiteral("Server.Processing"), QStringLiteral("lento"));
    CaptureHarness::tap(ui(a).btnGuardar);
    // Only the cheque call gets the short deadline: the header, already on its way with the usual one,
    // may take long on a loaded machine without the test mistaking it for the time-out under test.
    ASSERT_TRUE(called("guardaDeposito"));
    channel->setCallDeadline(std::chrono::milliseconds(2 * slowReplyMs));
    ASSERT_TRUE(sendEnds());
    channel->setCallDeadline(deadline);
    EXPECT_EQ(ui(a).lbMsj->text(),
        OpenDeposit::falloCheque + u"El banco no respondió a tiempo. Es posible que el banco la haya recibido."
            + OpenDeposit::verificaAntes)
        << ui(a).lbMsj->text().toStdString();
    const double n = stored().nro;
    ASSERT_GT(n, 0);
    EXPECT_EQ(stored(), (Stored {n, 1, 0}));

    gw.server().clearScripts();
    CaptureHarness::tap(ui(a).btnGuardar);
    ASSERT_TRUE(sendEnds());
    EXPECT_EQ(count("validaCheque"), 1) << "asked before the retry";
    // One call when the bank already had the cheque, two when the first attempt saved nothing.
    EXPECT_EQ(count("guardaCheque"), savedBeforeTheTimeOut ? 1 : 2);
    EXPECT_EQ(chequesStored(), (std::vector<StoredCheque> {{n, QStringLiteral("00000001"), 10}}));
    // The retry does not raise the header: still one cheque, total 10.
    EXPECT_EQ(depositsStored(), (std::vector<Stored> {{n, 1, 10}}));
    EXPECT_EQ(stored(), (Stored {n, 2, 10}));
    ASSERT_NE(datos(), nullptr);
    EXPECT_EQ(datos()->findChild<CustomPopComponent*>()->isOpen(), savedBeforeTheTimeOut)
        << "the user hears that the bank had it only when it had";
}

// Names the two runs in words; gtest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Cases, TimedOutChequeTest, ::testing::Bool(),
    [](const auto& info) { return info.param ? std::string("saved_then_timed_out") : std::string("not_saved"); });

} // namespace
