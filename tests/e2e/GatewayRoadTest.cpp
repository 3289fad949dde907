/*
 * Calls the service proxies against a gateway started by the test and checks what comes back. A
 * test builds its proxies, hands each returned token to await or awaitFault, and reads the answer
 * out of the converted result or the fault. Where an operation should leave a trace, or leave
 * none, StoreReader looks into the gateway's SQLite file on its own connection, so a correct reply
 * cannot hide a wrong write. The gateway has to be up before the first call, which the fixture's
 * SetUp asserts, and refusals are often followed by one more good call to show that it still
 * serves.
 */
#include <algorithm>
#include <memory>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringBuilder>
#include <QTest>

#include <gtest/gtest.h>

#include "DemoData.h"
#include "Trunel.h"
#include "com/crypto/AES.h"
#include "platform/model/ObservableList.h"
#include "platform/remoting/FaultEvent.h"
#include "services/cheques/Cheques.h"
#include "services/cuentadeposito/CuentaDeposito.h"
#include "services/deposito/Deposito.h"
#include "services/mylogin/MyLogin.h"
#include "services/sucursal/Sucursal.h"
#include "support/RawHttpsClient.h"
#include "support/StandInGateway.h"
#include "valueObjects/Array.h"
#include "valueObjects/VOCheques.h"
#include "valueObjects/VOCuentaDeposito.h"
#include "valueObjects/VODeposito.h"
#include "valueObjects/VOSucursal.h"
#include "valueObjects/VOUsuario.h"

using gateway::GatewayServer;
using gateway::testing::RawHttpsClient;
using gateway::testing::StandInGateway;
using platform::model::Value;
using platform::remoting::AsyncTokenPtr;
using platform::remoting::Fault;
using namespace Qt::StringLiterals;
using namespace valueObjects;

namespace {

const QString kPassword = QString::fromUtf16(gateway::DemoData::kDemoPassword);
// Kept as text because the number starts with a zero and has twenty digits, more than a double can
// hold exactly.
const QString kCuenta = u"04570101880000012345"_s;

// What a token ended with: its converted result, or the fault.
struct Outcome
{
    // Keeps its default value when the call faulted or timed out, so a caller that reads it anyway
    // sees an empty reply.
    Value result;
    // Stays empty when no fault arrived, which includes the case where nothing arrived before the
    // timeout.
    std::optional<Fault> fault;
};

// Turns an asynchronous call into a blocking one for the test: two responders record how the token
// ended, and the wait stops when either has run. A fault or a timeout marks the test as failed but
// still returns, so callers assert on the result before they dereference it. Calls that are meant
// to fault go through awaitFault instead.
Outcome await(const AsyncTokenPtr& token)
{
    Outcome outcome;
    bool done = false;
    // The comma operator runs left to right, so the result is stored before the flag ends the
    // wait.
    token->addResponder([&](const platform::remoting::ResultEvent& e) { outcome.result = e.result, done = true; },
        [&](const platform::remoting::FaultEvent& e) { outcome.fault = e.fault, done = true; });
    // qWaitFor keeps processing Qt events while it waits; a plain sleep would block this thread's
    // event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 15'000)) << token->operationName().toStdString();
    if (outcome.fault)
        ADD_FAILURE() << "fault " << outcome.fault->faultCode.toStdString() << ": "
                      << outcome.fault->faultString.toStdString();
    return outcome;
}

// The counterpart of await for calls that must fail. A result also sets the flag, so an unexpected
// success ends the wait at once and is reported below, instead of using up the fifteen seconds.
Fault awaitFault(const AsyncTokenPtr& token)
{
    std::optional<Fault> fault;
    bool done = false;
    token->addResponder([&](const platform::remoting::ResultEvent&) { done = true; },
        [&](const platform::remoting::FaultEvent& e) { fault = e.fault, done = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 15'000));
    EXPECT_TRUE(fault.has_value()) << "the call succeeded";
    // After a failed expectation this gives a default fault, so the caller's own checks can still
    // run without reading an empty optional.
    return fault.value_or(Fault {});
}

// Reads the business code nested in a reply. The tests take 0 as done and other numbers as a
// refusal; such a refusal arrives as a normal result, not as a fault, so it passes through await.
double codigo(const Value& reply)
{
    return reply.get(u"resultado").get(u"codigo").toNumber();
}

// Puts a name or password into the form sign-in accepts. The phrase and key size must be those the
// gateway decrypts with, otherwise good credentials are refused like wrong ones.
QString encrypted(const QString& text)
{
    return AES::encrypt(text, Trunel::FRASE_CLAVE, AES::BIT_KEY_256);
}

// Draws a picture and returns it as JPEG bytes. The colour is what tells one picture from another,
// so front and back need different colours if a mix-up is to be noticed.
QByteArray jpeg(QColor colour)
{
    QImage image(673, 302, QImage::Format_RGB32);
    image.fill(colour);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is saved.
    QPainter(&image).drawText(20, 150, u"Páguese a la orden de"_s);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes into the byte array and has to be open for writing before the image can be
    // saved to it.
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG", 50));
    return bytes;
}

// Builds a deposit header for both creation and update. With the default 0 the sequence number is
// left unset, which the tests use to create a deposit; header(n) with a positive n names an
// existing one.
std::shared_ptr<VODeposito> header(double nuSeqDepost = 0)
{
    auto h = VODeposito::create();
    h->set_nu_cta_depost(kCuenta);
    h->set_co_banco(Trunel::BANCO);
    h->set_ca_chequs(1);
    // 1250.5 has an exact binary form, as has the 2500.75 used later, so amounts can be compared
    // without rounding trouble.
    h->set_mo_chequs(1250.5);
    h->set_co_usuar(u"cajero"_s);
    h->set_fe_regist_usuar(u"2025-03-14 09:30:00"_s);
    h->set_co_emprsa(u"0815"_s);
    h->set_co_sucurs(u"0001"_s);
    h->set_nu_matriz_transm(u"mov"_s);
    h->set_nu_matriz_carga(u"2026122607451200008150001"_s);
    h->set_nu_matriz_relacn(QString());
    if (nuSeqDepost > 0)
        h->set_nu_seq_depost(nuSeqDepost);
    return h;
}

// Builds a cheque with the same amount as the header. The tests pass 0 as the deposit when they
// only ask whether the cheque is on file, and the real number when they store it.
std::shared_ptr<VOCheques> cheque(double deposit, const QString& serial = u"00004711"_s)
{
    auto c = VOCheques::create();
    c->set_co_banco(u"0102"_s);
    c->set_co_ofic_cta_cheq(u"0345"_s);
    c->set_nu_dig_ctrl_cta_cheq(u"12"_s);
    c->set_nu_cta_cheq(u"0123456789"_s);
    c->set_nu_serial_cheq(serial);
    c->set_mo_cheq(1250.5);
    c->set_nu_seq_depost(deposit);
    c->set_in_origen_captra(u"M"_s);
    c->set_st_cheq(u"2"_s);
    // The ñ lies outside ASCII, so a wrong text encoding anywhere between proxy and database shows
    // up when the column is read back.
    c->set_tx_tipo_cheq(u"Cheque de gerencia ñ"_s);
    return c;
}

// Reads the gateway's SQLite file on a connection of its own, as an outside observer would.
class StoreReader final
{
public:
    // Qt keeps connections by name and replaces an existing one of the same name. Putting the
    // object's address into the name keeps readers that are alive together apart.
    explicit StoreReader(const QString& path)
        : m_name(u"e2e-reader-%1"_s.arg(reinterpret_cast<quintptr>(this)))
    {
        // This handle is local, so none is left over when the destructor removes the connection;
        // Qt warns when a connection is removed while still in use.
        auto db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    ~StoreReader() { QSqlDatabase::removeDatabase(m_name); }

    // Runs a query with the values bound to its question marks in order and returns the first
    // column of the first row. Without a row it returns an invalid QVariant, which converts to 0
    // or an empty string, so a missing row can look like a zero or empty column.
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name));
        query.prepare(sql);
        for (const QVariant& v : values)
            query.addBindValue(v);
        EXPECT_TRUE(query.exec()) << sql.toStdString();
        // After exec the query stands before the first row, so next must be called before a value
        // is read.
        return query.next() ? query.value(0) : QVariant();
    }

private:
    QString m_name;
};

// GoogleTest builds a new fixture object for each test, so each has its own gateway member. Checks
// that count a whole table as 0 rely on starting from an empty store.
class GatewayRoad : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no proxy call waits on a
    // gateway that did not start.
    void SetUp() override { ASSERT_TRUE(m_gateway.started()) << m_gateway.error().toStdString(); }

    // Creates a deposit and returns the number the gateway gave it, for the cheques or updates
    // that follow. The check inside is not fatal, because ASSERT macros need a function that
    // returns void.
    double openDeposit(Deposito& deposito)
    {
        const Value reply = await(deposito.guardaDeposito(Value(header()), Value(QString()))).result;
        EXPECT_EQ(codigo(reply), 0) << reply.describe().toStdString();
        return reply.get(u"nu_seq_depost").toNumber();
    }

    StandInGateway m_gateway;
};

} // namespace

// Covers an accepted sign-in, a wrong password and unencrypted credentials. All three answer with
// a user record, so acceptance is told by the code in resultado and not by the type of the reply.
TEST_F(GatewayRoad, SignsInWithEncryptedCredentialsAndRefusesAWrongPassword)
{
    MyLogin myLogin;
    const Value accepted
        = await(myLogin.authenticateUser(encrypted(u"gerente"_s), encrypted(kPassword), Trunel::BANCO)).result;
    // Gives null when the reply is not this record type, hence the fatal check before the first
    // dereference.
    const auto user = accepted.asRecordOf<VOUsuario>();
    ASSERT_NE(user, nullptr) << accepted.describe().toStdString();
    EXPECT_EQ(user->resultado().get(u"codigo").toNumber(), 0);
    EXPECT_EQ(user->resultado().get(u"token").toText().size(), 32);
    EXPECT_EQ(user->in_tipo_usuar(), u"M"_s);
    EXPECT_EQ(user->co_emprsa(), u"0815"_s);
    EXPECT_TRUE(user->fe_expirc_clave().has_value());
    // The password field must come back null even when the sign-in is accepted.
    EXPECT_FALSE(user->tx_clave().has_value());

    StoreReader store(m_gateway.dbFile());
    // The accepted sign-in must have left exactly one session row for this user.
    EXPECT_EQ(store.scalar(u"SELECT count(*) FROM sesion WHERE co_usuar = ?"_s, {u"gerente"_s}).toInt(), 1);

    const Value refused
        = await(myLogin.authenticateUser(encrypted(u"cajero"_s), encrypted(u"Ovrana.2025"_s), Trunel::BANCO)).result;
    ASSERT_NE(refused.asRecordOf<VOUsuario>(), nullptr);
    // The refusal still arrives as a user record, with -2 in place of 0.
    EXPECT_EQ(refused.asRecordOf<VOUsuario>()->resultado().get(u"codigo").toNumber(), -2);
    // A name and password in clear are no credentials either.
    const auto clear
        = await(myLogin.authenticateUser(u"cajero"_s, kPassword, Trunel::BANCO)).result.asRecordOf<VOUsuario>();
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->resultado().get(u"codigo").toNumber(), -2);
}

// Follows one user through sign-in, a second sign-in, sign-out and a third sign-in, with the
// expected codes 0, -4, 0 and 0. The order matters: each code depends on the session the step
// before left open or closed.
TEST_F(GatewayRoad, EndsTheSessionAtSignOutSoTheUserCanSignInAgain)
{
    MyLogin myLogin;
    const auto signIn = [&] {
        return await(myLogin.authenticateUser(encrypted(u"cajero"_s), encrypted(kPassword), Trunel::BANCO))
            .result.asRecordOf<VOUsuario>()
            ->resultado()
            .get(u"codigo")
            .toNumber();
    };
    EXPECT_EQ(signIn(), 0);
    // The first session is still open, so the same correct credentials now get -4.
    EXPECT_EQ(signIn(), -4);
    // Sign-out takes the user name in clear, unlike sign-in.
    EXPECT_EQ(codigo(await(myLogin.logoutUser(Value(u"cajero"_s))).result), 0);
    EXPECT_EQ(signIn(), 0);
    // This account gets -5 with the shared demo password, a code distinct from the -2 for bad
    // credentials and the -4 for an open session.
    EXPECT_EQ(await(myLogin.authenticateUser(encrypted(u"movil"_s), encrypted(kPassword), Trunel::BANCO))
                  .result.asRecordOf<VOUsuario>()
                  ->resultado()
                  .get(u"codigo")
                  .toNumber(),
        -5);
}

// Checks that replies reach the caller with their proper types: collections of typed records, a
// plain boolean and an Array record.
TEST_F(GatewayRoad, AnswersBranchesAccountsAndChecksTyped)
{
    Sucursal sucursal;
    CuentaDeposito cuentaDeposito;
    Cheques cheques;

    const Value branches = await(sucursal.getSucursalEmpresa(u"0815"_s, Value(u"0"_s))).result;
    ASSERT_TRUE(branches.isCollection()) << branches.describe().toStdString();
    // The size is asserted fatally because the next line indexes the second element.
    ASSERT_EQ(branches.asCollection()->items().size(), 3u);
    const auto second = branches.asCollection()->items()[1].asRecordOf<VOSucursal>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->in_aprobc_automt(), u"S"_s);

    const Value detail = await(sucursal.getDetalleSucursal(Value(u"0815"_s), Value(u"0002"_s), Value(u"0"_s))).result;
    EXPECT_EQ(detail.get(u"in_aprobc_automt").toText(), u"S"_s);

    const Value accounts
        = await(cuentaDeposito.getCuentaDepositoBancoEmpresa(Trunel::BANCO, u"0815"_s, u"0001"_s, Value(u"0"_s)))
              .result;
    ASSERT_TRUE(accounts.isCollection());
    ASSERT_EQ(accounts.asCollection()->items().size(), 2u);
    EXPECT_NE(accounts.asCollection()->items()[0].asRecordOf<VOCuentaDeposito>(), nullptr);
    // A branch without accounts must answer an empty collection, not null, since the result is
    // dereferenced as a collection here.
    EXPECT_TRUE(await(cuentaDeposito.getCuentaDepositoBancoEmpresa(Trunel::BANCO, u"0815"_s, u"0003"_s, Value(u"0"_s)))
                    .result.asCollection()
                    ->items()
                    .empty());

    // Nothing is stored yet, so the answer must be false. The type is checked first, so that a
    // null or a number cannot pass for it.
    const Value onFile = await(cheques.validaCheque(cheque(0))).result;
    ASSERT_TRUE(onFile.isBool());
    EXPECT_FALSE(onFile.toBool());

    const Value todo = await(cheques.getChequeTodo({}, {}, {}, {}, Value(), {}, {}, {})).result;
    EXPECT_NE(todo.asRecordOf<Array>(), nullptr) << todo.describe().toStdString();
}

// Follows a deposit through creation, an update while it is open, and an update after the bank has
// closed it. The first update keeps the number n; the second answers a higher one.
TEST_F(GatewayRoad, CreatesAndUpdatesADepositHeader)
{
    Deposito deposito;
    const double n = openDeposit(deposito);
    ASSERT_GT(n, 0);
    StoreReader store(m_gateway.dbFile());
    EXPECT_EQ(store.scalar(u"SELECT nu_cta_depost FROM deposito WHERE nu_seq_depost = ?"_s, {n}).toString(), kCuenta);
    // A NULL column also reads as an empty string, and Qt treats null and empty strings as equal,
    // so this accepts either form.
    EXPECT_EQ(
        store.scalar(u"SELECT nu_matriz_relacn FROM deposito WHERE nu_seq_depost = ?"_s, {n}).toString(), QString());

    // Starts from the same header and changes the count from 1 to 2 and the amount from 1250.5 to
    // 2500.75, so an ignored update would be seen in the store.
    auto update = header(n);
    update->set_ca_chequs(2);
    update->set_mo_chequs(2500.75);
    const Value updated = await(deposito.actualizaEncabezado(Value(update), Value(QString()))).result;
    EXPECT_EQ(codigo(updated), 0);
    EXPECT_EQ(updated.get(u"nu_seq_depost").toNumber(), n);
    EXPECT_DOUBLE_EQ(
        store.scalar(u"SELECT mo_chequs FROM deposito WHERE nu_seq_depost = ?"_s, {n}).toDouble(), 2500.75);
    EXPECT_DOUBLE_EQ(store.scalar(u"SELECT ca_chequs FROM deposito WHERE nu_seq_depost = ?"_s, {n}).toDouble(), 2);

    // Once the bank has closed the deposit, the update answers the number of a new one.
    ASSERT_TRUE(m_gateway.server().closeDeposit(static_cast<qint64>(n)));
    // This header carries 1250.5 again, which makes it possible to tell below which deposit
    // received the update.
    const Value moved = await(deposito.actualizaEncabezado(Value(header(n)), Value(QString()))).result;
    EXPECT_EQ(codigo(moved), 0);
    EXPECT_GT(moved.get(u"nu_seq_depost").toNumber(), n);

    const Value listed = await(deposito.getDeposito(n, Value())).result;
    ASSERT_TRUE(listed.isCollection());
    ASSERT_EQ(listed.asCollection()->items().size(), 1u);
    // The closed deposit still has the amount of the first update, so the later 1250.5 did not
    // overwrite it.
    EXPECT_EQ(listed.asCollection()->items()[0].asRecordOf<VODeposito>()->mo_chequs(), 2500.75);
}

// Stores a cheque and compares both picture columns with the bytes sent, then reads the cheque
// back through the service.
TEST_F(GatewayRoad, StoresAChequeWithBothPicturesByteForByte)
{
    Deposito deposito;
    Cheques cheques;
    const double n = openDeposit(deposito);
    const QByteArray front = jpeg(Qt::white);
    const QByteArray back = jpeg(QColor(230, 240, 255));
    // If the two pictures were equal, swapped front and back columns would go unnoticed.
    ASSERT_NE(front, back);

    const Value saved
        = await(cheques.guardaCheque(cheque(n), Value::bytes(front), Value::bytes(back), QString())).result;
    EXPECT_EQ(codigo(saved), 0) << saved.describe().toStdString();

    StoreReader store(m_gateway.dbFile());
    EXPECT_EQ(store.scalar(u"SELECT img_anverso FROM cheque WHERE nu_seq_depost = ?"_s, {n}).toByteArray(), front);
    EXPECT_EQ(store.scalar(u"SELECT img_reverso FROM cheque WHERE nu_seq_depost = ?"_s, {n}).toByteArray(), back);
    EXPECT_EQ(store.scalar(u"SELECT tx_tipo_cheq FROM cheque WHERE nu_seq_depost = ?"_s, {n}).toString(),
        u"Cheque de gerencia ñ"_s);
    EXPECT_DOUBLE_EQ(store.scalar(u"SELECT mo_cheq FROM cheque WHERE nu_seq_depost = ?"_s, {n}).toDouble(), 1250.5);

    // The cheque was stored under deposit n but is asked for with deposit 0, so the match must not
    // depend on the deposit number.
    EXPECT_TRUE(await(cheques.validaCheque(cheque(0))).result.toBool());
    const Value listed = await(cheques.getCheque(n, u"cajero"_s, Value())).result;
    ASSERT_EQ(listed.asCollection()->items().size(), 1u);
    EXPECT_EQ(listed.asCollection()->items()[0].asRecordOf<VOCheques>()->nu_serial_cheq(), u"00004711"_s);
}

// Sends a good front and a PNG as the back, so the refusal has to name the right side and the
// valid front must not be kept either.
TEST_F(GatewayRoad, RefusesAPictureThatIsNoJpegAndStoresNothing)
{
    Deposito deposito;
    Cheques cheques;
    const double n = openDeposit(deposito);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(40, 20, QImage::Format_RGB32).save(&buffer, "PNG");

    const Value refused
        = await(cheques.guardaCheque(cheque(n), Value::bytes(jpeg(Qt::white)), Value::bytes(png), QString())).result;
    // The refusal comes as a code in a normal reply, which is why await is used here and not
    // awaitFault.
    EXPECT_NE(codigo(refused), 0);
    EXPECT_TRUE(refused.get(u"resultado").get(u"detalle").toText().contains(u"reverso"_s));
    StoreReader store(m_gateway.dbFile());
    EXPECT_EQ(store.scalar(u"SELECT count(*) FROM cheque"_s).toInt(), 0);
    // And the gateway goes on answering.
    EXPECT_EQ(codigo(await(cheques.guardaCheque(
                               cheque(n), Value::bytes(jpeg(Qt::white)), Value::bytes(jpeg(Qt::gray)), QString()))
                         .result),
        0);
}

// Writes a request by hand, because the proxies would not send a body that cannot be decoded.
TEST_F(GatewayRoad, RefusesAMalformedPacketAndStaysUp)
{
    RawHttpsClient raw;
    ASSERT_TRUE(raw.connectTo(m_gateway.server().port()));
    // The explicit length is needed: the bytes contain zeros, and a length taken from the string
    // would stop at the first. It must agree with the Content-Length of 6 below.
    const QByteArray garbage("\x00\x03\x00\x01\xFF\xFF", 6);
    raw.send(
        "POST /Kestra/gateway.php HTTP/1.1\r\nContent-Type: application/x-amf\r\nContent-Length: 6\r\n\r\n" + garbage);
    EXPECT_EQ(raw.read().status, 400);
    // The packet was turned down before any operation was recorded.
    EXPECT_TRUE(m_gateway.server().receivedCalls().empty());

    Sucursal sucursal;
    EXPECT_TRUE(await(sucursal.getSucursalEmpresa(u"0815"_s, Value(u"0"_s))).result.isCollection());
}

// Uses no fixture because it needs a gateway with a smaller request limit, and so creates the
// deposit itself instead of through openDeposit.
TEST(GatewayRoadLimits, RefusesAnOversizeRequestStoresNothingAndStaysUp)
{
    GatewayServer::Config config;
    // 64 * 1024 is 65536 bytes; the ordinary pictures sent at the end must fit below it together
    // with the rest of their request.
    config.maxRequestBytes = 64 * 1024;
    StandInGateway gateway(config);
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    Deposito deposito;
    Cheques cheques;
    const Value opened = await(deposito.guardaDeposito(Value(header()), Value(QString()))).result;
    const double n = opened.get(u"nu_seq_depost").toNumber();

    // Each picture is 2 + 71680 + 2 = 71684 bytes, so a single one already exceeds the limit of
    // 65536.
    const QByteArray big = QByteArray("\xFF\xD8", 2) + QByteArray(70 * 1024, 'x') + QByteArray("\xFF\xD9", 2);
    // Here the caller gets a fault and not a code, unlike the refused PNG.
    const Fault fault = awaitFault(cheques.guardaCheque(cheque(n), Value::bytes(big), Value::bytes(big), QString()));
    EXPECT_FALSE(fault.faultString.isEmpty());
    StoreReader store(gateway.dbFile());
    EXPECT_EQ(store.scalar(u"SELECT count(*) FROM cheque"_s).toInt(), 0);

    EXPECT_EQ(codigo(await(cheques.guardaCheque(
                               cheque(n), Value::bytes(jpeg(Qt::white)), Value::bytes(jpeg(Qt::gray)), QString()))
                         .result),
        0);
}

// Makes the gateway answer with prepared outcomes and checks that the proxy passes on both kinds
// unchanged: a fault with its code and text, and a normal reply with a negative code.
TEST_F(GatewayRoad, PassesScriptedFaultsAndCodesToTheCaller)
{
    Deposito deposito;
    m_gateway.server().scriptFault(u"guardaDeposito"_s, u"Server.Unavailable"_s, u"Mantenimiento"_s);
    const Fault fault = awaitFault(deposito.guardaDeposito(Value(header()), Value(QString())));
    EXPECT_EQ(fault.faultCode, u"Server.Unavailable"_s);
    EXPECT_EQ(fault.faultString, u"Mantenimiento"_s);

    // Removes the prepared fault first, so that the next call can only meet the prepared code.
    m_gateway.server().clearScripts();
    m_gateway.server().scriptCode(u"guardaDeposito"_s, -3, u"Cuenta bloqueada"_s);
    const Value coded = await(deposito.guardaDeposito(Value(header()), Value(QString()))).result;
    EXPECT_EQ(codigo(coded), -3);
    EXPECT_EQ(coded.get(u"resultado").get(u"detalle").toText(), u"Cuenta bloqueada"_s);
    StoreReader store(m_gateway.dbFile());
    // Neither call may have created a deposit, so a prepared answer has to take the place of the
    // operation itself.
    EXPECT_EQ(store.scalar(u"SELECT count(*) FROM deposito"_s).toInt(), 0);
}

// Sends one call for each listed proxy method and compares the operation names the tokens carry
// with those the gateway received.
TEST_F(GatewayRoad, ReceivesEveryOperationUnderItsWireName)
{
    MyLogin myLogin;
    Sucursal sucursal;
    CuentaDeposito cuentaDeposito;
    Cheques cheques;
    Deposito deposito;
    // A default value stands in for most arguments, since names and argument counts are examined
    // here and not the answers.
    const Value u;
    const std::vector<AsyncTokenPtr> tokens {myLogin.crearUsuario(u, u), myLogin.getSession(u), myLogin.logoutUser(u),
        myLogin.authenticateUser({}, {}, {}), sucursal.getSucursal(u), sucursal.getDetalleSucursal(u, u, u),
        sucursal.getSucursalEmpresa({}, u), sucursal.getSucursalEmpresaBanco(u, u, u), sucursal.guardaSucursal(u, u),
        sucursal.actualizaSucursal(u, u), cuentaDeposito.getCuentaDeposito(u, u, u, u),
        cuentaDeposito.getCuentaDepositoEmpresaSucursal({}, {}, u),
        cuentaDeposito.getCuentaDepositoBancoEmpresa({}, {}, {}, u), cuentaDeposito.guardaCuentaDesposito(u, u),
        cuentaDeposito.actualizaCuentaDesposito(u, u), cuentaDeposito.getCuentaDepositoHist(u, u, u, u),
        cheques.getCheque(1, {}, u), cheques.getChequeTodo({}, {}, {}, {}, u, {}, {}, {}),
        cheques.guardaCheque(cheque(0), u, u, {}), cheques.actualizaCheque(u, u), cheques.actualizaChequeDeposito(1, u),
        cheques.eliminarCheque(1, u), cheques.actualizaEstatusCheque(u, u, u, u, u, u), cheques.getImagen(1, u),
        cheques.SaveAsJPEG(u), cheques.actualizaRelacion(u, u, u), cheques.getDatos(),
        cheques.getChequeTotales(u, u, u, u, u, u, u, u), cheques.validaCheque(cheque(0)), deposito.getDeposito(1, u),
        deposito.getDepositosPendientes(u, u, u, u, u, u), deposito.guardaDeposito(u, u),
        deposito.actualizaEncabezado(u, u), deposito.actualizaDeposito(u, u, u), deposito.aprobarDeposito(1, u),
        deposito.eliminarDeposito(u, u), deposito.recalculaEncabezado(u, u)};
    // Keeps the list and the count of received calls in step; a newly listed operation needs both
    // numbers raised.
    ASSERT_EQ(tokens.size(), 37u);
    int faults = 0;
    for (const auto& token : tokens)
        token->addResponder({}, [&faults](const platform::remoting::FaultEvent&) { ++faults; });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(tokens.begin(), tokens.end(), [](const auto& t) { return t->isComplete(); }); },
        30'000));
    // An operation may refuse these arguments with a code, but none may end in a fault.
    EXPECT_EQ(faults, 0);

    // The proxies' channels send in parallel, so the calls arrive in any order.
    const auto& calls = m_gateway.server().receivedCalls();
    ASSERT_EQ(calls.size(), 37u);
    std::vector<QString> sent;
    std::vector<QString> received;
    // The index only walks both lists, which have equal length by now; tokens[i] and calls[i] need
    // not belong together.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        sent.push_back(tokens[i]->operationName());
        received.push_back(calls[i].operation);
        EXPECT_EQ(calls[i].source, calls[i].destination);
    }
    // Sorting both lists removes the arrival order but keeps duplicates, so a call lost or sent
    // twice still shows.
    std::sort(sent.begin(), sent.end());
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, sent);
    // Finds a call by name and gives its argument count. A missing call gives 99, which equals
    // none of the counts expected below, so it fails instead of passing as 0.
    const auto argumentsOf = [&](const QString& operation) {
        const auto it
            = std::find_if(calls.begin(), calls.end(), [&](const auto& call) { return call.operation == operation; });
        return it == calls.end() ? std::size_t(99) : it->arguments.size();
    };
    EXPECT_EQ(argumentsOf(u"getDatos"_s), 0u);
    EXPECT_EQ(argumentsOf(u"getChequeTodo"_s), 8u);
    EXPECT_EQ(argumentsOf(u"getChequeTotales"_s), 8u);
    EXPECT_EQ(argumentsOf(u"guardaCuentaDesposito"_s), 2u);
    EXPECT_EQ(argumentsOf(u"actualizaCuentaDesposito"_s), 2u);
    EXPECT_EQ(argumentsOf(u"SaveAsJPEG"_s), 1u);
}
