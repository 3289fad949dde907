#include <QTest>

#include <gtest/gtest.h>

#include "CaptureHarness.h"
#include "comp/CustomPopComponent.h"
#include "platform/device/VideoDisplay.h"
#include "platform/remoting/HttpsChannel.h"
#include "support/LogCapture.h"
#include "support/StandInGateway.h"
#include "valueObjects/VOCheques.h"
#include "valueObjects/VODeposito.h"

using namespace capture;
using gateway::testing::StandInGateway;
using platform::device::SampleScene;
using platform::model::Value;
using valueObjects::VOCheques;
using valueObjects::VODeposito;

namespace {

// A cheque-data hand-over that the stand-in gateway's demo company and account accept.
Value gatewayCheque(double monto, const QString& cuenta = QStringLiteral("01020304551234567890"))
{
    // The serial is the same for every cheque built here; only amount and account vary.
    Value d = datosCheque(cuenta, QStringLiteral("12345678"), monto);
    d.asObject()->insert(QStringLiteral("ctaDeposito"), QStringLiteral("04570101880000012345"));
    // The object belongs to the hand-over itself, so what is inserted through this handle is part
    // of the value returned.
    auto param = d.get(u"param").asObject();
    param->insert(QStringLiteral("co_emprsa"), QStringLiteral("0815"));
    param->insert(QStringLiteral("co_sucurs"), QStringLiteral("0001"));
    return d;
}

// The hand-over for a capture without typed cheque data. Its amount is NaN, which must not reach
// the sums: the test that uses it expects a total of 0 after one and after two cheques.
Value gatewayNoData()
{
    Value d = gatewayCheque(std::numeric_limits<double>::quiet_NaN(), QStringLiteral(""));
    d.asObject()->insert(QStringLiteral("serial"), QStringLiteral(""));
    return d;
}

// Builds a gateway answer: a result with code and detail, and beside it the deposit number if one
// is given. Code 0 means success, and the tests use 7 and -3 as refusals. The number is a free
// value so that a test can leave it out or send it as text.
Value reply(int codigo, const QString& detalle = {}, std::optional<Value> nuSeqDepost = std::nullopt)
{
    Value resultado = Value::object();
    resultado.asObject()->insert(QStringLiteral("codigo"), codigo);
    resultado.asObject()->insert(QStringLiteral("detalle"), detalle);
    Value r = Value::object();
    r.asObject()->insert(QStringLiteral("resultado"), resultado);
    if (nuSeqDepost)
        r.asObject()->insert(QStringLiteral("nu_seq_depost"), *nuSeqDepost);
    return r;
}

// Fixture with one app that talks to the gateway directly. Both are built before SetUp runs, so
// the store is reset with the app already there.
class SendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gw.started()) << gw.error().toStdString();
        resetStore();
    }
    void TearDown() override { resetStore(); }

    // Opens a capture screen over the sign-in screen and takes and accepts both sides.
    TrunelGetCheque* captured(const Value& datos)
    {
        // Every call pushes a new screen, so a test that sends several cheques gets a fresh one
        // for each.
        TrunelGetCheque* s = h.push(datos);
        h.captureSide();
        h.captureSide();
        EXPECT_TRUE(ui(s).btnGuardar->isVisible());
        return s;
    }

    // The calls of one operation the gateway received.
    std::vector<gateway::RemoteCall> calls(const QString& operation) const
    {
        // Copies the matching calls in the order received, so back() is the latest and the result
        // does not change when more calls arrive.
        std::vector<gateway::RemoteCall> found;
        for (const auto& c : gw.server().receivedCalls())
            if (c.operation == operation)
                found.push_back(c);
        return found;
    }

    // Null when the operation was not called. Use it for the two header operations only, whose
    // first argument is the deposit record.
    std::shared_ptr<VODeposito> lastHeader(const QString& operation) const
    {
        const auto c = calls(operation);
        return c.empty() ? nullptr : c.back().arguments.at(0).asRecordOf<VODeposito>();
    }

    // The record of the latest cheque call, refused ones included; null when no cheque was sent.
    std::shared_ptr<VOCheques> lastCheque() const
    {
        const auto c = calls(QStringLiteral("guardaCheque"));
        return c.empty() ? nullptr : c.back().arguments.at(0).asRecordOf<VOCheques>();
    }

    // Taps send and waits until the chain has ended.
    void send(TrunelGetCheque* s)
    {
        // Returns when the chain is over, whether it succeeded or failed. After a success with
        // cheque data the screen has closed, so callers should not touch it again.
        CaptureHarness::tap(ui(s).btnGuardar);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !OpenDeposit::of(*h.app).sending(); }, 15'000));
    }

    mutable StandInGateway gw;
    CaptureHarness h;
};

// The look at each side never holds the send: two sides warned of and kept go as any sides do.
TEST_F(SendTest, SidesWarnedOfAndKeptAreSentAsAnySidesAre)
{
    // Has to be set before the camera starts, so that both sides are filmed blurred enough to
    // raise the warning.
    h.filming = SampleScene::Conditions().blurred(2);
    TrunelGetCheque* s = h.push(gatewayCheque(100.5));
    for (int side = 0; side < 2; ++side) {
        h.startCamera();
        h.take();
        h.accept();
        ASSERT_TRUE(s->warningShown()) << side;
        CaptureHarness::tap(ui(s).btnConservar);
    }
    ASSERT_TRUE(ui(s).btnGuardar->isVisible());
    // Copied before the send, because a successful one closes the screen that holds them.
    const QByteArray front = *s->pictures().front();
    const QByteArray back = *s->pictures().back();
    send(s);
    const auto c = calls(QStringLiteral("guardaCheque"));
    ASSERT_EQ(c.size(), 1U);
    // Argument 0 is the cheque record, 1 the front, 2 the back.
    EXPECT_EQ(*c[0].arguments[1].asBytes(), front);
    EXPECT_EQ(*c[0].arguments[2].asBytes(), back);
    EXPECT_EQ(QImage::fromData(front, "JPEG").size(), QSize(673, 302));
    EXPECT_EQ(h.app->navigator().length(), 1) << "saved: back to the screen below";
}

TEST_F(SendTest, TheLoadIdentifierIsTheMomentThenTheCompanyAndBranchCodesToFourCharacters)
{
    // The form is date, time with milliseconds, then four characters each for company and branch:
    // 8 + 9 + 4 + 4 = 25. Short codes are filled with zeros on the left, and long ones keep their
    // last four: 12 and 3 give 0012 and 0003, while 123456 gives 3456.
    const struct
    {
        QDateTime at;
        const char16_t* empresa;
        const char16_t* sucursal;
        const char16_t* expected;
    } cases[] = {
        {QDateTime(QDate(2013, 5, 7), QTime(9, 4, 3, 7)), u"12", u"3", u"2013050709040300700120003"},
        {QDateTime(QDate(2024, 3, 3), QTime(17, 45, 30, 250)), u"123456", u"7", u"2024030317453025034560007"},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)), u"0815", u"0001", u"2026123123595999908150001"},
        {QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0, 0)), u"", u"", u"2026010100000000000000000"},
    };
    for (const auto& c : cases) {
        const QString id
            = OpenDeposit::matrizCarga(c.at, QString::fromUtf16(c.empresa), QString::fromUtf16(c.sucursal));
        EXPECT_EQ(id, QString::fromUtf16(c.expected));
        EXPECT_EQ(id.size(), 25);
    }
}

TEST_F(SendTest, TheHeaderIsFilledFromTheChequeDataAndTheUserData)
{
    TrunelGetCheque* s = captured(gatewayCheque(100.5));
    // Taken before the send, which makes the identifier from the current time; only its date part
    // is compared below.
    const QDateTime before = QDateTime::currentDateTime();
    send(s);
    const auto header = lastHeader(QStringLiteral("guardaDeposito"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->nu_cta_depost(), QStringLiteral("04570101880000012345"));
    // The bank code is the first four digits of the deposit account, 0457 of 0457010188….
    EXPECT_EQ(header->co_banco(), QStringLiteral("0457"));
    EXPECT_EQ(header->ca_chequs(), 1);
    EXPECT_EQ(header->mo_chequs(), 100.5);
    EXPECT_EQ(header->co_usuar(), QStringLiteral("gerente"));
    EXPECT_EQ(header->fe_regist_usuar(), QStringLiteral("2026-01-15"));
    EXPECT_EQ(header->co_emprsa(), QStringLiteral("0815"));
    EXPECT_EQ(header->co_sucurs(), QStringLiteral("0001"));
    EXPECT_EQ(header->nu_matriz_transm(), QStringLiteral("mov"));
    EXPECT_EQ(header->nu_matriz_relacn(), std::optional<QString>(QStringLiteral("")));
    EXPECT_EQ(header->nu_seq_depost(), 0) << "a create carries no deposit number";
    EXPECT_FALSE(header->fe_carga_depost().has_value());
    // A missing identifier becomes an empty text here, so it fails the length check instead of
    // throwing.
    const QString carga = header->nu_matriz_carga().value_or(QString());
    EXPECT_EQ(carga.size(), 25);
    EXPECT_TRUE(carga.startsWith(before.toString(QStringLiteral("yyyyMMdd"))));
    EXPECT_TRUE(carga.endsWith(QStringLiteral("08150001")));

    const auto cheque = lastCheque();
    ASSERT_NE(cheque, nullptr);
    // The number comes from the reply to the header, so the header call has to finish before the
    // cheque can be built.
    EXPECT_GT(cheque->nu_seq_depost(), 0);
    EXPECT_EQ(cheque->in_origen_captra(), QStringLiteral("M"));
    const auto args = calls(QStringLiteral("guardaCheque")).back().arguments;
    ASSERT_EQ(args.size(), 4U);
    EXPECT_EQ(QImage::fromData(*args[1].asBytes(), "JPEG").size(), QSize(673, 302));
    EXPECT_EQ(QImage::fromData(*args[2].asBytes(), "JPEG").size(), QSize(673, 302));
    EXPECT_EQ(args[3].toText(), QStringLiteral(""));
}

// The four cheques of one deposit with the single-deposit switch on, starting from 0, 1, 0.
TEST_F(SendTest, TheCountersFollowTheDepositThroughARefusalAndAChangeOfDeposit)
{
    auto& server = gw.server();
    // These replies hold for every later call of the operation until they are replaced, so the
    // deposit stays 41 until cheque D.
    server.scriptReply(QStringLiteral("guardaDeposito"), reply(0, {}, Value(41)));
    server.scriptReply(QStringLiteral("actualizaEncabezado"), reply(0, {}, Value(41)));
    server.scriptReply(QStringLiteral("guardaCheque"), reply(0));

    // A, 100.50: created as 41 with count 1 and total 100.5; saved; the screen closes.
    TrunelGetCheque* s = captured(gatewayCheque(100.5));
    QPointer<TrunelGetCheque> a(s);
    send(s);
    EXPECT_EQ(lastHeader(QStringLiteral("guardaDeposito"))->ca_chequs(), 1);
    EXPECT_EQ(lastHeader(QStringLiteral("guardaDeposito"))->mo_chequs(), 100.5);
    EXPECT_EQ(lastCheque()->nu_seq_depost(), 41);
    // The stored count is the place of the next cheque, so it reads 2 after one cheque.
    EXPECT_EQ(stored(), (Stored {41, 2, 100.5}));
    EXPECT_EQ(h.app->navigator().length(), 1) << "back to the screen below";

    // B, 20: an update of 41 with 2 and 120.5, same number.
    s = captured(gatewayCheque(20));
    send(s);
    EXPECT_EQ(lastHeader(QStringLiteral("actualizaEncabezado"))->nu_seq_depost(), 41);
    EXPECT_EQ(lastHeader(QStringLiteral("actualizaEncabezado"))->ca_chequs(), 2);
    EXPECT_EQ(lastHeader(QStringLiteral("actualizaEncabezado"))->mo_chequs(), 120.5);
    EXPECT_EQ(stored(), (Stored {41, 3, 120.5}));

    // C, 5: refused by the cheque save, then sent again with the same header values.
    server.scriptReply(QStringLiteral("guardaCheque"), reply(7, QStringLiteral("Serial duplicado")));
    s = captured(gatewayCheque(5));
    const QByteArray front = *s->pictures().front();
    send(s);
    EXPECT_EQ(ui(s).lbMsj->text(), QStringLiteral("Error Guardando Cheque: Serial duplicado"));
    EXPECT_EQ(ui(s).alerta->texto->text(), ui(s).lbMsj->text());
    // The refused cheque is not counted. That is why the retry works out the same header values
    // and does not add the 5 twice.
    EXPECT_EQ(stored(), (Stored {41, 3, 120.5}));
    EXPECT_TRUE(ui(s).btnGuardar->isVisible());
    EXPECT_FALSE(ui(s).biProceso->isVisible());
    ASSERT_TRUE(s->pictures().front() && s->pictures().back()) << "the pictures stay for the retry";
    server.scriptReply(QStringLiteral("guardaCheque"), reply(0));
    send(s);
    const auto updates = calls(QStringLiteral("actualizaEncabezado"));
    // One update for B and two for C, the refused try and the retry; the loop looks at the last
    // two.
    ASSERT_EQ(updates.size(), 3U);
    for (std::size_t i = 1; i < 3; ++i) {
        const auto header = updates[i].arguments[0].asRecordOf<VODeposito>();
        EXPECT_EQ(header->ca_chequs(), 3);
        EXPECT_EQ(header->mo_chequs(), 125.5);
    }
    EXPECT_EQ(*calls(QStringLiteral("guardaCheque")).back().arguments[1].asBytes(), front);
    EXPECT_EQ(stored(), (Stored {41, 4, 125.5}));

    // D, 7: the update answers deposit 42, which starts over with D.
    server.scriptReply(QStringLiteral("actualizaEncabezado"), reply(0, {}, Value(42)));
    s = captured(gatewayCheque(7));
    QPointer<TrunelGetCheque> d(s);
    CaptureHarness::tap(ui(s).btnGuardar);
    // The fifth cheque call is D's, after A, B and C twice. Waiting for the call and not for the
    // end catches the moment when the header is answered and the cheque is not.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls(QStringLiteral("guardaCheque")).size() == 5; }, 15'000));
    EXPECT_EQ(lastHeader(QStringLiteral("actualizaEncabezado"))->ca_chequs(), 4);
    EXPECT_EQ(lastHeader(QStringLiteral("actualizaEncabezado"))->mo_chequs(), 132.5);
    ASSERT_TRUE(d);
    EXPECT_EQ(ui(d).lbMsj->text(), QStringLiteral("Guardando Depósito: 42"));
    // The new number starts the counters afresh before the cheque is saved, so nothing of deposit
    // 41 is carried over.
    EXPECT_EQ(stored(), (Stored {42, 1, 0}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !OpenDeposit::of(*h.app).sending(); }, 15'000));
    EXPECT_EQ(lastCheque()->nu_seq_depost(), 42);
    // D is the first cheque of 42, so the total is its own 7 and not 132.5.
    EXPECT_EQ(stored(), (Stored {42, 2, 7}));
}

TEST_F(SendTest, TheRunningTotalIsKeptToCents)
{
    auto& server = gw.server();
    server.scriptReply(QStringLiteral("guardaDeposito"), reply(0, {}, Value(41)));
    server.scriptReply(QStringLiteral("actualizaEncabezado"), reply(0, {}, Value(41)));
    server.scriptReply(QStringLiteral("guardaCheque"), reply(0));
    // The first send creates the deposit and the next two update it, so the last update header
    // carries the sum of all three amounts: 0.1 + 0.2 + 0.7 = 1.
    for (double monto : {0.1, 0.2, 0.7})
        send(captured(gatewayCheque(monto)));
    EXPECT_EQ(lastHeader(QStringLiteral("actualizaEncabezado"))->mo_chequs(), 1.0) << "not 0.30000000000000004 + 0.7";
    EXPECT_EQ(stored().tot, 1.0);
}

// With no cheque data to go back for, a successful send clears the screen for the next cheque
// instead of closing it. The deposit stays open, so the second send is an update with the same
// number.
TEST_F(SendTest, TheNoDataCaptureStaysOpenAndItsNextSendUpdatesTheSameDeposit)
{
    TrunelGetCheque* s = captured(gatewayNoData());
    send(s);
    ASSERT_EQ(h.screen(), s) << "the screen stays for the next cheque";
    const double deposit = stored().nro;
    EXPECT_GT(deposit, 0);
    EXPECT_EQ(stored(), (Stored {deposit, 2, 0}));
    // The message gives the cheques already saved, one less than the stored count: 1 here while
    // the store says 2.
    EXPECT_EQ(
        ui(s).lbMsj->text(), QStringLiteral("Actualización Exitosa. Depósito %1: 1 cheque, total 0,00").arg(deposit))
        << "what the bank holds";
    EXPECT_EQ(ui(s).lbCheque->text(), QStringLiteral("FRENTE"));
    EXPECT_TRUE(s->capturingFront());
    EXPECT_TRUE(ui(s).imgEnfocar->isVisible());
    EXPECT_FALSE(ui(s).btnGuardar->isVisible());
    EXPECT_FALSE(ui(s).biProceso->isVisible());
    EXPECT_FALSE(s->pictures().front() || s->pictures().back()) << "both pictures are dropped";
    EXPECT_FALSE(s->liveView()->isVisible());

    // No new screen is pushed: the same one takes the next two sides.
    h.captureSide();
    h.captureSide();
    send(s);
    const auto header = lastHeader(QStringLiteral("actualizaEncabezado"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->nu_seq_depost(), deposit);
    EXPECT_EQ(header->ca_chequs(), 2);
    EXPECT_EQ(header->mo_chequs(), 0);
    EXPECT_EQ(
        ui(s).lbMsj->text(), QStringLiteral("Actualización Exitosa. Depósito %1: 2 cheques, total 0,00").arg(deposit));
    EXPECT_EQ(stored(), (Stored {deposit, 3, 0}));
    // The second round must not leave the first round's live view behind in the group.
    EXPECT_EQ(ui(s).grupo->findChildren<platform::device::VideoDisplay*>().size(), 1) << "one live view at a time";
}

// One way for a send to go wrong: which operation is scripted, how it answers, whether a deposit
// was open before, and what the user should read.
struct FailureCase
{
    const char* name;
    const char* operation; // scripted
    // Code is a refusal with a detail text, Fault a remoting fault, NoNumber a success without a
    // deposit number, and TextNumber a success whose number is text instead of a numeric value.
    enum { Code, Fault, NoNumber, TextNumber } kind;
    bool openDeposit; // 41 open: the header is an update
    const char16_t* message; // empty: the send succeeds
};

// gtest calls this to show the parameter in its output; without it the struct would be printed as
// bytes.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class SendFailureTest : public SendTest, public ::testing::WithParamInterface<FailureCase>
{ };

// Scripts one step to fail, checks that the screen and the store kept what a retry needs, then
// lets the gateway succeed and sends again from the same screen.
TEST_P(SendFailureTest, AFailedSendSaysWhatFailedAndKeepsEverythingForARetry)
{
    const FailureCase c = GetParam();
    auto& server = gw.server();
    // Every step succeeds by default; the switch below then replaces the reply of the one
    // operation under test.
    server.scriptReply(QStringLiteral("guardaDeposito"), reply(0, {}, Value(41)));
    server.scriptReply(QStringLiteral("actualizaEncabezado"), reply(0, {}, Value(41)));
    server.scriptReply(QStringLiteral("guardaCheque"), reply(0));
    const QString op = QString::fromLatin1(c.operation);
    switch (c.kind) {
    case FailureCase::Code:
        server.scriptReply(op, reply(-3, QStringLiteral("Cuenta bloqueada")));
        break;
    case FailureCase::Fault:
        server.scriptFault(op, QStringLiteral("Server.Processing"), QStringLiteral("Base de datos no disponible"));
        break;
    case FailureCase::NoNumber:
        server.scriptReply(op, reply(0));
        break;
    case FailureCase::TextNumber:
        server.scriptReply(op, reply(0, {}, Value(QStringLiteral("41"))));
        break;
    }
    // Either deposit 41 with two cheques in it and the third to come, or no deposit at all. This
    // decides whether the header goes out as an update or as a create.
    const Stored start = c.openDeposit ? Stored {41, 3, 120.5} : Stored {0, 1, 0};
    ParameterManager::getInstance().setParameter(QStringLiteral("nroSeqDeposito"), start.nro);
    ParameterManager::getInstance().setParameter(QStringLiteral("cantCheques"), start.cant);
    ParameterManager::getInstance().setParameter(QStringLiteral("totMonto"), start.tot);

    TrunelGetCheque* s = captured(gatewayCheque(5));
    const QByteArray front = *s->pictures().front();
    const QByteArray back = *s->pictures().back();
    const auto record = s->cheque();
    send(s);
    // Such a case ends here, as there is nothing to retry. Started from 0, 1, 0 the store must
    // read 41, 2, 5.
    if (!*c.message) {
        EXPECT_EQ(stored(), (Stored {41, start.cant + 1, start.tot + 5}));
        return;
    }
    ASSERT_EQ(h.screen(), s);
    const QString message = QString::fromUtf16(c.message);
    EXPECT_EQ(ui(s).lbMsj->text(), message);
    EXPECT_TRUE(ui(s).lbMsj->isVisible());
    EXPECT_TRUE(ui(s).alerta->isOpen());
    EXPECT_EQ(ui(s).alerta->texto->text(), message);
    EXPECT_FALSE(ui(s).biProceso->isVisible());
    EXPECT_TRUE(ui(s).btnGuardar->isVisible());
    EXPECT_EQ(s->pictures().front(), front);
    EXPECT_EQ(s->pictures().back(), back);
    EXPECT_EQ(s->cheque(), record);
    // When the create went through and the cheque failed, the new number is kept with count 1 and
    // total 0, so the retry joins deposit 41 and does not open another. In the other cases the
    // store is exactly as before.
    const bool headerSaved = op == u"guardaCheque" && !c.openDeposit;
    EXPECT_EQ(stored(), (headerSaved ? Stored {41, 1, 0} : start)) << "only a created header is kept";
    // Where the header itself failed there must be no cheque call, and the loop then has nothing
    // to check.
    for (const auto& call : calls(QStringLiteral("guardaCheque")))
        EXPECT_EQ(call.arguments[0].asRecordOf<VOCheques>()->nu_seq_depost(), 41) << "never a cheque without a deposit";

    // The retry sends the same pictures and succeeds.
    server.clearScripts();
    server.scriptReply(QStringLiteral("guardaDeposito"), reply(0, {}, Value(41)));
    server.scriptReply(QStringLiteral("actualizaEncabezado"), reply(0, {}, Value(41)));
    server.scriptReply(QStringLiteral("guardaCheque"), reply(0));
    send(s);
    // The cheque is counted once in spite of two tries: from 41, 3, 120.5 the store goes to 41, 4,
    // 125.5.
    EXPECT_EQ(stored(), (Stored {41, start.cant + 1, start.tot + 5}));
    EXPECT_EQ(*calls(QStringLiteral("guardaCheque")).back().arguments[2].asBytes(), back);
    EXPECT_NE(h.screen(), s) << "saved with an account: back to the screen below";
}

// The failing cheque call is run once without an open deposit and once with 41 open, because the
// store must end differently: the new number is kept in one case, and nothing changes in the
// other.
INSTANTIATE_TEST_SUITE_P(Cases, SendFailureTest,
    ::testing::Values(FailureCase {"create_refused", "guardaDeposito", FailureCase::Code, false,
                          u"No pudo insertar Depósito. Error: Cuenta bloqueada"},
        FailureCase {"create_fault", "guardaDeposito", FailureCase::Fault, false,
            u"No pudo insertar Depósito. Error: El servidor del banco tuvo un error."},
        FailureCase {"create_without_number", "guardaDeposito", FailureCase::NoNumber, false,
            u"No pudo insertar Depósito. Error: la respuesta no trae el número del depósito"},
        FailureCase {"create_number_as_digits", "guardaDeposito", FailureCase::TextNumber, false, u""},
        FailureCase {"update_refused", "actualizaEncabezado", FailureCase::Code, true,
            u"No pudo actualizar Depósito. Error: Cuenta bloqueada"},
        FailureCase {"update_fault", "actualizaEncabezado", FailureCase::Fault, true,
            u"No pudo actualizar Depósito. Error: El servidor del banco tuvo un error."},
        FailureCase {"update_without_number", "actualizaEncabezado", FailureCase::NoNumber, true,
            u"No pudo actualizar Depósito. Error: la respuesta no trae el número del depósito"},
        FailureCase {
            "cheque_refused", "guardaCheque", FailureCase::Code, false, u"Error Guardando Cheque: Cuenta bloqueada"},
        FailureCase {"cheque_fault", "guardaCheque", FailureCase::Fault, true,
            u"Error Guardando Cheque: El servidor del banco tuvo un error."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SendTest, ARefusedCreateShowsBothTheStatusLineAndThePopUp)
{
    gw.server().scriptCode(QStringLiteral("guardaDeposito"), -3, QStringLiteral("Cuenta bloqueada"));
    TrunelGetCheque* s = captured(gatewayCheque(5));
    send(s);
    EXPECT_EQ(ui(s).alerta->texto->text(), QStringLiteral("No pudo insertar Depósito. Error: Cuenta bloqueada"));
    // The chain stops at the refused header; without a deposit number no cheque may go out.
    EXPECT_TRUE(calls(QStringLiteral("guardaCheque")).empty());
}

// "Nuevo Depósito?" or a branch's accounts start a new deposit: a send that began before goes on for
// the deposit it began with, and its replies no longer write the store, which speaks for the new one.
TEST_F(SendTest, ASendStartedBeforeANewDepositWritesNothingAfterIt)
{
    gw.server().scriptDelay(QStringLiteral("guardaCheque"), slowReplyMs);
    TrunelGetCheque* s = captured(gatewayCheque(12.25));
    CaptureHarness::tap(ui(s).btnGuardar);
    // Waits until the cheque call is out. The header has been answered by then, so the deposit's
    // number is already in the store when the new deposit starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls(QStringLiteral("guardaCheque")).empty(); }, 15'000));
    OpenDeposit::of(*h.app).startNew();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !OpenDeposit::of(*h.app).sending(); }, 15'000));
    EXPECT_EQ(h.app->navigator().length(), 1) << "saved: the screen went back";
    // The late reply reports a saved cheque of 12.25, but it must not turn the fresh counters into
    // count 2 and total 12.25.
    EXPECT_EQ(stored(), (Stored {0, 1, 0}));
}

TEST_F(SendTest, AFaultOfTheSendIsLoggedWithItsCodeAndText)
{
    // Has to exist before the send, so that it sees the lines written during it.
    LogCapture log;
    gw.server().scriptFault(
        QStringLiteral("guardaCheque"), QStringLiteral("Server.Processing"), QStringLiteral("Disco lleno"));
    send(captured(gatewayCheque(5)));
    EXPECT_EQ(log.count(u"ovrana.send: guardaCheque failed: [Server.Processing] Disco lleno"), 1)
        << log.lines().join(u'\n').toStdString();
    // The failed call carried two JPEG pictures, so a line that printed its arguments would be far
    // longer than this.
    for (const QString& line : log.lines())
        EXPECT_LT(line.size(), 1000) << "no picture bytes";
}

// The back key while the chain runs is held: the screen says so and stays, and shows the chain's end.
TEST_F(SendTest, TheBackKeyIsHeldUntilTheSendEndsAndTheScreenShowsTheOutcome)
{
    // Holds back first the header, then the cheque call. Both rounds share one app and one
    // gateway, so each begins by clearing what the last one left.
    for (const char* delayed : {"guardaDeposito", "guardaCheque"}) {
        SCOPED_TRACE(delayed);
        resetStore();
        gw.server().clearScripts();
        // Without this the wait for the delayed call could be met by a call from the round before.
        gw.server().clearReceivedCalls();
        gw.server().scriptDelay(QString::fromLatin1(delayed), slowReplyMs);
        TrunelGetCheque* s = captured(gatewayCheque(12.25));
        QPointer<TrunelGetCheque> screen(s);
        CaptureHarness::tap(ui(s).btnGuardar);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !calls(QString::fromLatin1(delayed)).empty(); }, 15'000));
        EXPECT_TRUE(ui(s).lbMsj->isVisible());
        EXPECT_FALSE(ui(s).lbMsj->text().isEmpty()) << "the status line says what is being sent";
        // Pressed twice, because the second press must be held like the first.
        for (int press = 0; press < 2; ++press)
            QTest::keyClick(s, Qt::Key_Back);
        EXPECT_EQ(h.screen(), s) << "held";
        EXPECT_EQ(h.app->navigator().length(), 2);
        EXPECT_TRUE(ui(s).biProceso->isVisible());
        EXPECT_TRUE(ui(s).lbMsj->isVisible());
        EXPECT_EQ(ui(s).lbMsj->text(), TrunelGetCheque::esperaEnvio) << "the status line says why";

        ASSERT_TRUE(QTest::qWaitFor([&] { return !OpenDeposit::of(*h.app).sending(); }, 15'000));
        EXPECT_EQ(stored().cant, 2);
        EXPECT_EQ(stored().tot, 12.25);
        EXPECT_GT(stored().nro, 0);
        EXPECT_EQ(h.app->navigator().length(), 1) << "saved with an account: back to the screen below";
        // A closed screen is deleted through a deferred event, so those events are delivered here
        // before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(screen.isNull());
    }
}

// The held send fails, by a fault or by a reply that never comes within the call's deadline: the
// screen the user is on says so, keeps the pictures, and only then lets the back key leave.
TEST_F(SendTest, AHeldSendThatFailsIsShownOnTheScreenAndCountsNothing)
{
    using platform::remoting::HttpsChannel;
    const auto deadline = HttpsChannel::defaultCallDeadline();
    // Puts the default deadline back when the test ends, also when a failed ASSERT leaves it
    // early, so later tests in the same process are not cut short.
    struct Restore
    {
        std::chrono::milliseconds d;
        ~Restore() { HttpsChannel::setDefaultCallDeadline(d); }
    } restore {deadline};

    for (const bool neverAnswered : {false, true}) {
        SCOPED_TRACE(neverAnswered ? "no reply within the deadline" : "fault");
        resetStore();
        gw.server().clearScripts();
        gw.server().clearReceivedCalls();
        if (neverAnswered) {
            HttpsChannel::setDefaultCallDeadline(std::chrono::milliseconds(2 * slowReplyMs));
            // The reply would take 5 units and the deadline is 2, so the call gives up well before
            // the answer.
            gw.server().scriptDelay(QStringLiteral("guardaDeposito"), 5 * slowReplyMs);
        } else {
            HttpsChannel::setDefaultCallDeadline(deadline);
            gw.server().scriptDelay(QStringLiteral("guardaDeposito"), slowReplyMs);
            gw.server().scriptFault(
                QStringLiteral("guardaDeposito"), QStringLiteral("Server.Processing"), QStringLiteral("caído"));
        }
        CaptureHarness fresh; // a channel of its own, with the deadline now in force
        TrunelGetCheque* s = fresh.push(gatewayCheque(12.25));
        fresh.captureSide();
        fresh.captureSide();
        const QByteArray front = *s->pictures().front();
        CaptureHarness::tap(ui(s).btnGuardar);
        // The log was cleared above, so this tells that the chain's first call has reached the
        // gateway.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !gw.server().receivedCalls().empty(); }, 15'000));
        QTest::keyClick(s, Qt::Key_Back);
        ASSERT_EQ(fresh.screen(), s) << "held";

        ASSERT_TRUE(QTest::qWaitFor([&] { return !OpenDeposit::of(*fresh.app).sending(); }, 15'000));
        // Only the start is compared, because the rest of the message differs between a fault and
        // a time-out.
        EXPECT_TRUE(ui(s).lbMsj->text().startsWith(OpenDeposit::falloInsertar)) << ui(s).lbMsj->text().toStdString();
        EXPECT_EQ(ui(s).alerta->texto->text(), ui(s).lbMsj->text());
        EXPECT_TRUE(ui(s).btnGuardar->isVisible());
        EXPECT_EQ(s->pictures().front(), front);
        // No deposit number came back, so neither number, count nor total may change.
        EXPECT_EQ(stored(), (Stored {0, 1, 0}));
        EXPECT_TRUE(calls(QStringLiteral("guardaCheque")).empty());

        QPointer<TrunelGetCheque> screen(s);
        // The same key that was held during the send now closes the screen, leaving only the one
        // below it.
        QTest::keyClick(s, Qt::Key_Back);
        EXPECT_EQ(fresh.app->navigator().length(), 1) << "nothing is sent any more: the back key leaves";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(screen.isNull());
    }
}

} // namespace
