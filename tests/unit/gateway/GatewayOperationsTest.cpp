#include "GatewayOperations.h"

#include <memory>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "DemoData.h"
#include "valueObjects/VOCuentaDeposito.h"
#include "valueObjects/VOSucursal.h"
#include "valueObjects/VOUsuario.h"

using gateway::GatewayOperations;
using gateway::GatewayStore;
using gateway::OperationScript;
using gateway::RemoteCall;
using platform::model::Value;
using platform::model::ValueList;
using platform::model::ValueObject;
using namespace Qt::StringLiterals;

namespace {

// The value of a store call that must not fail.
template <typename T> T stored(gateway::GatewayStore::Result<T> result)
{
    // ASSERT cannot be used in a function that returns a value, so a failure is recorded and a
    // default T lets the caller go on.
    EXPECT_TRUE(result.ok()) << result.error().toStdString();
    return result.ok() ? std::move(result).value() : T {};
}

// The credential cipher is tested on its own; here a marked text stands for an encrypted one.
QString fakeEncrypt(const QString& clear)
{
    // The decrypt setting in SetUp undoes this: "cajero" becomes "enc:cajero", and dropping four
    // characters gives "cajero" again.
    return u"enc:"_s + clear;
}

Value text(const QString& s)
{
    return Value(s);
}

// Builds a record as it would arrive from a client, with the alias as its class name and just the
// members given.
Value typed(const QString& alias, std::initializer_list<std::pair<QString, Value>> members)
{
    auto o = std::make_shared<ValueObject>(alias);
    for (const auto& [k, v] : members)
        o->insert(k, v);
    return Value(o);
}

// Wraps filler in the JPEG start mark FF D8 and end mark FF D9, so nothing here can be decoded as
// an image. The default has 2 + 6 + 2 = 10 bytes, well under the fixture's limit of 64.
Value jpeg(const QByteArray& middle = "pixels")
{
    return Value::bytes(QByteArray("\xFF\xD8", 2) + middle + QByteArray("\xFF\xD9", 2));
}

// Reads the code nested under resultado, where both plain results and typed records carry it.
double codigo(const Value& reply)
{
    return reply.get(u"resultado").get(u"codigo").toNumber();
}

// Base of the other fixtures here. Each test has its own folder and database, so deposits, cheques
// and sessions do not carry over.
class GatewayOperationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // open returns something that is true on failure, hence ASSERT_FALSE.
        ASSERT_FALSE(m_store.open(m_dir.filePath(u"g.sqlite"_s), 1000));
        GatewayOperations::Settings settings;
        // Text without the mark decrypts to an empty string, which is how a credential sent in the
        // clear ends up refused.
        settings.decrypt = [](const QString& wire) { return wire.startsWith(u"enc:"_s) ? wire.mid(4) : QString(); };
        // The clock reads m_now at each call, so adding to that member moves time for the gateway
        // without waiting.
        settings.clock = [this] { return m_now; };
        settings.sessionTtlMs = 1000;
        settings.maxPictureBytes = 64;
        m_ops = std::make_unique<GatewayOperations>(m_store, settings);
    }

    GatewayOperations::Outcome call(const QString& service, const QString& operation, ValueList args)
    {
        // The service name fills the first two fields of the call, as the remoting helper in
        // GatewayAmfTest does with destination and source.
        return m_ops->call(RemoteCall {service, service, operation, std::move(args)});
    }

    Value reply(const QString& service, const QString& operation, ValueList args)
    {
        auto outcome = call(service, operation, std::move(args));
        // A fault fails the test here and gives an empty value, so tests that expect a fault must
        // use call instead.
        if (auto* fault = std::get_if<GatewayOperations::Fault>(&outcome)) {
            ADD_FAILURE() << "fault: " << fault->faultString.toStdString();
            return {};
        }
        return std::get<Value>(outcome);
    }

    // User and password are sent in the marked form, while the bank code goes as plain text.
    Value signIn(const QString& user, const QString& password, const QString& banco = u"0457"_s)
    {
        return reply(
            u"MyLogin"_s, u"authenticateUser"_s, {text(fakeEncrypt(user)), text(fakeEncrypt(password)), text(banco)});
    }

    Value header(std::initializer_list<std::pair<QString, Value>> extra = {})
    {
        // A complete header that guardaDeposito accepts as it stands. It has no nu_seq_depost,
        // because a new deposit gets its number from the store.
        Value h = typed(u"VODeposito"_s,
            {{u"nu_matriz_carga"_s, text(u"2026122607300000008150001"_s)}, {u"mo_chequs"_s, Value(150.25)},
                {u"co_usuar"_s, text(u"cajero"_s)}, {u"ca_chequs"_s, Value(1)},
                {u"nu_cta_depost"_s, text(u"04570101880000012345"_s)}, {u"nu_matriz_transm"_s, text(u"mov"_s)},
                {u"co_sucurs"_s, text(u"0001"_s)}, {u"co_banco"_s, text(u"0457"_s)},
                {u"co_emprsa"_s, text(u"0815"_s)}});
        // The extras are inserted last, so they replace defaults or add members: mo_chequs 300.5
        // takes the place of 150.25, and nu_seq_depost is added.
        for (const auto& [k, v] : extra)
            h.asObject()->insert(k, v);
        return h;
    }

    // Returns the number the store gave the deposit, which later calls need to refer to it.
    // Numbers arrive as doubles, hence the cast.
    qint64 openDeposit()
    {
        const Value r = reply(u"Deposito"_s, u"guardaDeposito"_s, {header(), text({})});
        EXPECT_EQ(codigo(r), 0);
        return static_cast<qint64>(r.get(u"nu_seq_depost").toNumber());
    }

    // The serial is the one part of the cheque's identity that a test can vary. Two calls with the
    // same serial describe the same cheque.
    Value cheque(qint64 deposit, const QString& serial = u"00001234"_s)
    {
        return typed(u"VOCheques"_s,
            {{u"co_banco"_s, text(u"0102"_s)}, {u"co_ofic_cta_cheq"_s, text(u"0345"_s)},
                {u"nu_dig_ctrl_cta_cheq"_s, text(u"12"_s)}, {u"nu_cta_cheq"_s, text(u"0123456789"_s)},
                {u"nu_serial_cheq"_s, text(serial)}, {u"mo_cheq"_s, Value(150.25)},
                {u"nu_seq_depost"_s, Value(deposit)}});
    }

    // Members are destroyed in reverse order: the operations first, then the store, and last the
    // folder that holds the store's file.
    QTemporaryDir m_dir;
    GatewayStore m_store;
    std::unique_ptr<GatewayOperations> m_ops;
    // In milliseconds, the same unit as sessionTtlMs.
    qint64 m_now = 1'000'000;
};

} // namespace

TEST_F(GatewayOperationsTest, SignInAnswersTheUserWithAToken)
{
    const Value user = signIn(u"gerente"_s, QString::fromUtf16(gateway::DemoData::kDemoPassword));
    ASSERT_TRUE(user.isObject());
    EXPECT_EQ(user.asObject()->alias(), u"VOUsuario"_s);
    EXPECT_EQ(codigo(user), 0);
    // The token is checked by its length alone, since its text is not known beforehand.
    EXPECT_EQ(user.get(u"resultado").get(u"token").toText().size(), 32);
    EXPECT_EQ(user.get(u"in_tipo_usuar").toText(), u"M"_s);
    EXPECT_EQ(user.get(u"co_emprsa").toText(), u"0815"_s);
    EXPECT_EQ(user.get(u"co_sucurs").toText(), u"0001"_s);
    EXPECT_FALSE(user.get(u"fe_expirc_clave").isNullish());
    // Every member of the record goes out; the password members stay null.
    EXPECT_EQ(user.asObject()->size(), 24u);
    EXPECT_TRUE(user.asObject()->contains(u"tx_clave"));
    EXPECT_TRUE(user.get(u"tx_clave").isNullish());
    EXPECT_TRUE(user.get(u"tx_salt").isNullish());
}

struct SignInCase
{
    const char* name;
    QString user;
    QString password;
    QString banco;
    int codigo;
};

// WithParamInterface adds the case to a fixture that is already a Test, so SetUp and the helpers
// are inherited unchanged.
class GatewayOperationsSignIn : public GatewayOperationsTest, public ::testing::WithParamInterface<SignInCase>
{ };

TEST_P(GatewayOperationsSignIn, AnswersTheCodeOfEachOutcome)
{
    const auto& c = GetParam();
    const Value user = signIn(c.user, c.password, c.banco);
    EXPECT_EQ(codigo(user), c.codigo);
    EXPECT_EQ(user.asObject()->alias(), u"VOUsuario"_s);
    // A refusal has the same 24 members as an accepted sign-in, with an explanation and without
    // the user's company. A client can therefore read both in the same way.
    if (c.codigo != 0) {
        EXPECT_FALSE(user.get(u"resultado").get(u"detalle").toText().isEmpty());
        EXPECT_EQ(user.asObject()->size(), 24u);
        EXPECT_TRUE(user.get(u"co_emprsa").isNullish());
    }
}

// Objects in one source file are initialised in the order they are written, so this stands ahead
// of the tables that use it.
const QString kPassword = QString::fromUtf16(gateway::DemoData::kDemoPassword);

// A wrong password, an unknown user and another bank all give -2, so the code does not tell which
// part was wrong. The function at the end supplies the test names, which GoogleTest wants unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, GatewayOperationsSignIn,
    ::testing::Values(SignInCase {"Accepted", u"cajero"_s, kPassword, u"0457"_s, 0},
        SignInCase {"WrongPassword", u"cajero"_s, u"Ovrana.2025"_s, u"0457"_s, -2},
        SignInCase {"UnknownUser", u"nadie"_s, kPassword, u"0457"_s, -2},
        SignInCase {"OtherBank", u"cajero"_s, kPassword, u"0381"_s, -2},
        SignInCase {"EmptyUser", QString(), QString(), u"0457"_s, -2},
        SignInCase {"DeviceNotAuthorised", u"movil"_s, kPassword, u"0457"_s, -5},
        SignInCase {"NoExpiryDateStillSignsIn", u"sinfecha"_s, kPassword, u"0457"_s, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GatewayOperationsTest, SignInRefusesCredentialsThatAreNotEncrypted)
{
    // The clear texts lack the mark, so decryption yields nothing and the answer is the ordinary
    // -2.
    const Value user
        = reply(u"MyLogin"_s, u"authenticateUser"_s, {text(u"cajero"_s), text(kPassword), text(u"0457"_s)});
    EXPECT_EQ(codigo(user), -2);
    // Arguments of the wrong type also get -2. A wrong number of arguments, by contrast, is a
    // fault.
    const Value notTexts = reply(u"MyLogin"_s, u"authenticateUser"_s, {Value(1), Value::null(), Value(true)});
    EXPECT_EQ(codigo(notTexts), -2);
}

TEST_F(GatewayOperationsTest, ASecondSessionIsRefusedUntilLogoutOrExpiry)
{
    EXPECT_EQ(codigo(signIn(u"cajero"_s, kPassword)), 0);
    EXPECT_EQ(codigo(signIn(u"cajero"_s, kPassword)), -4);
    EXPECT_EQ(codigo(signIn(u"cajera"_s, kPassword)), 0); // another user is not affected

    // The first logout ends the session. The second finds none and must say so with another code.
    EXPECT_EQ(codigo(reply(u"MyLogin"_s, u"logoutUser"_s, {text(u"cajero"_s)})), 0);
    EXPECT_NE(codigo(reply(u"MyLogin"_s, u"logoutUser"_s, {text(u"cajero"_s)})), 0);
    EXPECT_EQ(codigo(signIn(u"cajero"_s, kPassword)), 0);

    // The last sign-in was at 1,000,000 and sessions last 1000 ms. At 1,000,999 it still blocks,
    // and at 1,001,000 it has expired. The refused attempt in between must not prolong it.
    m_now += 999;
    EXPECT_EQ(codigo(signIn(u"cajero"_s, kPassword)), -4);
    m_now += 1;
    EXPECT_EQ(codigo(signIn(u"cajero"_s, kPassword)), 0);
}

TEST_F(GatewayOperationsTest, AnswersBranchesAndAccountsAsTypedLists)
{
    const Value branches = reply(u"Sucursal"_s, u"getSucursalEmpresa"_s, {text(u"0815"_s), text(u"0"_s)});
    ASSERT_TRUE(branches.isList());
    ASSERT_EQ(branches.asList()->size(), 3u);
    EXPECT_EQ(branches.asList()->at(1).asObject()->alias(), u"VOSucursal"_s);
    EXPECT_EQ(branches.asList()->at(1).get(u"in_aprobc_automt").toText(), u"S"_s);
    // An unknown company gives an empty list and not an error.
    EXPECT_TRUE(reply(u"Sucursal"_s, u"getSucursalEmpresa"_s, {text(u"0900"_s), text(u"0"_s)}).asList()->empty());
    // The number 815 must not be taken for the text "0815", whose leading zero it cannot hold.
    EXPECT_TRUE(reply(u"Sucursal"_s, u"getSucursalEmpresa"_s, {Value(815), text(u"0"_s)}).asList()->empty());

    const Value detail
        = reply(u"Sucursal"_s, u"getDetalleSucursal"_s, {text(u"0815"_s), text(u"0002"_s), text(u"0"_s)});
    EXPECT_EQ(codigo(detail), 0);
    EXPECT_EQ(detail.get(u"in_aprobc_automt").toText(), u"S"_s);
    const Value missing
        = reply(u"Sucursal"_s, u"getDetalleSucursal"_s, {text(u"0815"_s), text(u"0009"_s), text(u"0"_s)});
    EXPECT_NE(codigo(missing), 0);
    // Undefined, not null: the answer for a missing branch leaves the branch's members out
    // altogether.
    EXPECT_TRUE(missing.get(u"in_aprobc_automt").isUndefined());

    const Value accounts = reply(u"CuentaDeposito"_s, u"getCuentaDepositoBancoEmpresa"_s,
        {text(u"0457"_s), text(u"0815"_s), text(u"0001"_s), text(u"0"_s)});
    ASSERT_EQ(accounts.asList()->size(), 2u);
    EXPECT_EQ(accounts.asList()->front().asObject()->alias(), u"VOCuentaDeposito"_s);
    EXPECT_EQ(accounts.asList()->front().get(u"nu_cta_depost").toText(), u"04570101850000067890"_s);
    // The same bank and company with another branch: accounts are filtered by branch too, and
    // having none is an empty list.
    EXPECT_TRUE(reply(u"CuentaDeposito"_s, u"getCuentaDepositoBancoEmpresa"_s,
        {text(u"0457"_s), text(u"0815"_s), text(u"0003"_s), text(u"0"_s)})
                    .asList()
                    ->empty());
}

TEST_F(GatewayOperationsTest, CreatesAndUpdatesDepositHeaders)
{
    const qint64 n = openDeposit();
    EXPECT_GT(n, 0);
    const Value updated = reply(u"Deposito"_s, u"actualizaEncabezado"_s,
        {header({{u"nu_seq_depost"_s, Value(n)}, {u"mo_chequs"_s, Value(300.5)}}), text({})});
    EXPECT_EQ(codigo(updated), 0);
    EXPECT_EQ(updated.get(u"nu_seq_depost").toNumber(), n);
    // Reads the stored row rather than the reply, to show that the amount was really written.
    // Index 1 relies on the amount being the second column that deposits returns.
    EXPECT_DOUBLE_EQ(stored(m_store.deposits(n)).front()[1].second.toDouble(), 300.5);

    // A deposit the bank has closed meanwhile: the update opens another one and names it.
    ASSERT_TRUE(m_store.closeDeposit(n));
    const Value moved
        = reply(u"Deposito"_s, u"actualizaEncabezado"_s, {header({{u"nu_seq_depost"_s, Value(n)}}), text({})});
    EXPECT_EQ(codigo(moved), 0);
    // The reply carries the new number, and a client that kept using n would refer to the closed
    // deposit.
    EXPECT_GT(moved.get(u"nu_seq_depost").toNumber(), n);

    // A number that was never given out is refused, unlike that of a closed deposit, which leads
    // to a new one.
    EXPECT_NE(
        codigo(reply(u"Deposito"_s, u"actualizaEncabezado"_s, {header({{u"nu_seq_depost"_s, Value(4242)}}), text({})})),
        0);
    EXPECT_NE(codigo(reply(u"Deposito"_s, u"actualizaEncabezado"_s, {header(), text({})})), 0); // no number
    // An account number the store does not know must not open a deposit.
    EXPECT_NE(codigo(reply(u"Deposito"_s, u"guardaDeposito"_s,
                  {header({{u"nu_cta_depost"_s, text(u"04570000000000000000"_s)}}), text({})})),
        0);
    // A header of the wrong type gives a result code here, not a fault.
    EXPECT_NE(codigo(reply(u"Deposito"_s, u"guardaDeposito"_s, {text(u"header"_s), text({})})), 0);
}

TEST_F(GatewayOperationsTest, StoresAChequeAndThenKnowsItIsOnFile)
{
    const qint64 deposit = openDeposit();
    // Asked before saving, so that the true below can be due to guardaCheque alone.
    EXPECT_FALSE(reply(u"Cheques"_s, u"validaCheque"_s, {cheque(deposit)}).toBool());
    const Value saved
        = reply(u"Cheques"_s, u"guardaCheque"_s, {cheque(deposit), jpeg("front"), jpeg("back"), text({})});
    EXPECT_EQ(codigo(saved), 0);
    // Checks the type first, as toBool on its own might hide an answer that is not a boolean.
    EXPECT_TRUE(reply(u"Cheques"_s, u"validaCheque"_s, {cheque(deposit)}).isBool());
    EXPECT_TRUE(reply(u"Cheques"_s, u"validaCheque"_s, {cheque(deposit)}).toBool());
    // All other fields are the same, so the serial number must take part in the comparison.
    EXPECT_FALSE(reply(u"Cheques"_s, u"validaCheque"_s, {cheque(deposit, u"00009999"_s)}).toBool());

    const Value listed = reply(u"Cheques"_s, u"getCheque"_s, {Value(deposit), text(u"cajero"_s), text({})});
    ASSERT_EQ(listed.asList()->size(), 1u);
    EXPECT_EQ(listed.asList()->front().asObject()->alias(), u"VOCheques"_s);
    // The member must be absent, not merely null: the list does not carry the front picture.
    EXPECT_FALSE(listed.asList()->front().asObject()->contains(u"img_anverso"));
}

// In each case one side is wrong and the other is a valid picture, so a refusal can be traced to a
// single cause.
struct PictureCase
{
    const char* name;
    Value front;
    Value back;
};

class GatewayOperationsPictures : public GatewayOperationsTest, public ::testing::WithParamInterface<PictureCase>
{ };

TEST_P(GatewayOperationsPictures, RefusesAndStoresNothing)
{
    const qint64 deposit = openDeposit();
    const Value refused
        = reply(u"Cheques"_s, u"guardaCheque"_s, {cheque(deposit), GetParam().front, GetParam().back, text({})});
    EXPECT_NE(codigo(refused), 0);
    EXPECT_FALSE(refused.get(u"resultado").get(u"detalle").toText().isEmpty());
    // Asks the store itself, because a refusal that still left a row would not show in the reply.
    EXPECT_TRUE(stored(m_store.cheques(deposit)).empty());
}

// The largest case has 2 + 61 + 2 = 65 bytes, one more than the limit of 64. TruncatedBack starts
// correctly but has no end mark, and EndMarkOnly is the reverse. The text case spells the right
// bytes as characters, which must not be accepted as bytes.
INSTANTIATE_TEST_SUITE_P(Cases, GatewayOperationsPictures,
    ::testing::Values(PictureCase {"PngFront", Value::bytes(QByteArray("\x89PNG\r\n\x1a\n", 8)), jpeg()},
        PictureCase {"TruncatedBack", jpeg(), Value::bytes(QByteArray("\xFF\xD8\xFF\xE0", 4))},
        PictureCase {"EndMarkOnly", Value::bytes(QByteArray("\xFF\xD9", 2)), jpeg()},
        PictureCase {"TextInsteadOfBytes", Value(u"FFD8FFD9"_s), jpeg()}, PictureCase {"NoBack", jpeg(), Value::null()},
        PictureCase {"OverTheLargestPicture", jpeg(QByteArray(61, 'x')), jpeg()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GatewayOperationsTest, RefusesAChequeOutsideAnOpenDeposit)
{
    const qint64 deposit = openDeposit();
    // The number after the one just opened belongs to no open deposit.
    EXPECT_NE(codigo(reply(u"Cheques"_s, u"guardaCheque"_s, {cheque(deposit + 1), jpeg(), jpeg(), text({})})), 0);
    ASSERT_TRUE(m_store.closeDeposit(deposit));
    EXPECT_NE(codigo(reply(u"Cheques"_s, u"guardaCheque"_s, {cheque(deposit), jpeg(), jpeg(), text({})})), 0);
    EXPECT_TRUE(stored(m_store.cheques(deposit)).empty());
}

// The arity must be the operation's real one. A wrong count is answered with a fault, as the test
// of unknown operations shows for getDatos, and the case would then fail in reply.
struct NotOfferedCase
{
    QString service;
    QString operation;
    int arity;
};

class GatewayOperationsNotOffered : public GatewayOperationsTest, public ::testing::WithParamInterface<NotOfferedCase>
{ };

TEST_P(GatewayOperationsNotOffered, AnswersAPlainResultSayingSo)
{
    const auto& c = GetParam();
    // The parentheses matter: they make a list of arity copies, while braces would make a list of
    // two elements.
    const Value r = reply(c.service, c.operation, ValueList(static_cast<std::size_t>(c.arity), text(u"x"_s)));
    EXPECT_EQ(codigo(r), GatewayOperations::kNotOffered);
    EXPECT_TRUE(r.get(u"resultado").get(u"detalle").toText().contains(u"no ofrecida"_s));
}

// The tests are named after the operation without its service, so an operation name may appear
// once in this table.
INSTANTIATE_TEST_SUITE_P(All, GatewayOperationsNotOffered,
    ::testing::Values(NotOfferedCase {u"MyLogin"_s, u"crearUsuario"_s, 2},
        NotOfferedCase {u"MyLogin"_s, u"getSession"_s, 1}, NotOfferedCase {u"Sucursal"_s, u"getSucursal"_s, 1},
        NotOfferedCase {u"Sucursal"_s, u"getSucursalEmpresaBanco"_s, 3},
        NotOfferedCase {u"Sucursal"_s, u"guardaSucursal"_s, 2},
        NotOfferedCase {u"Sucursal"_s, u"actualizaSucursal"_s, 2},
        NotOfferedCase {u"CuentaDeposito"_s, u"getCuentaDeposito"_s, 4},
        NotOfferedCase {u"CuentaDeposito"_s, u"getCuentaDepositoEmpresaSucursal"_s, 3},
        NotOfferedCase {u"CuentaDeposito"_s, u"guardaCuentaDesposito"_s, 2},
        NotOfferedCase {u"CuentaDeposito"_s, u"actualizaCuentaDesposito"_s, 2},
        NotOfferedCase {u"CuentaDeposito"_s, u"getCuentaDepositoHist"_s, 4},
        NotOfferedCase {u"Cheques"_s, u"getChequeTodo"_s, 8}, NotOfferedCase {u"Cheques"_s, u"actualizaCheque"_s, 2},
        NotOfferedCase {u"Cheques"_s, u"actualizaChequeDeposito"_s, 2},
        NotOfferedCase {u"Cheques"_s, u"eliminarCheque"_s, 2},
        NotOfferedCase {u"Cheques"_s, u"actualizaEstatusCheque"_s, 6}, NotOfferedCase {u"Cheques"_s, u"getImagen"_s, 2},
        NotOfferedCase {u"Cheques"_s, u"SaveAsJPEG"_s, 1}, NotOfferedCase {u"Cheques"_s, u"actualizaRelacion"_s, 3},
        NotOfferedCase {u"Cheques"_s, u"getDatos"_s, 0}, NotOfferedCase {u"Cheques"_s, u"getChequeTotales"_s, 8},
        NotOfferedCase {u"Deposito"_s, u"getDepositosPendientes"_s, 6},
        NotOfferedCase {u"Deposito"_s, u"actualizaDeposito"_s, 3},
        NotOfferedCase {u"Deposito"_s, u"aprobarDeposito"_s, 2},
        NotOfferedCase {u"Deposito"_s, u"eliminarDeposito"_s, 2},
        NotOfferedCase {u"Deposito"_s, u"recalculaEncabezado"_s, 2}),
    [](const auto& info) { return info.param.operation.toStdString(); });

TEST_F(GatewayOperationsTest, FaultsOnUnknownOperationsAndWrongArgumentCounts)
{
    // Covers a known operation under the wrong service, an unknown service, a wrong count for an
    // offered operation and a wrong count for one that is not offered. ValueList(2) holds two
    // default values, since just their number counts here.
    for (auto [service, operation, args] :
        {std::tuple {u"Cheques"_s, u"guardaDeposito"_s, ValueList(2)}, std::tuple {u"Nada"_s, u"x"_s, ValueList()},
            std::tuple {u"MyLogin"_s, u"authenticateUser"_s, ValueList(2)},
            std::tuple {u"Cheques"_s, u"getDatos"_s, ValueList(1)}}) {
        const auto outcome = call(service, operation, args);
        ASSERT_TRUE(std::holds_alternative<GatewayOperations::Fault>(outcome)) << operation.toStdString();
        EXPECT_FALSE(std::get<GatewayOperations::Fault>(outcome).faultString.isEmpty());
    }
    // The count is right but the argument is no cheque. The operation normally answers a bare
    // boolean, which has no room for a result code, so this comes back as a fault.
    EXPECT_TRUE(std::holds_alternative<GatewayOperations::Fault>(call(u"Cheques"_s, u"validaCheque"_s, {Value(1)})));
}

TEST_F(GatewayOperationsTest, ScriptsAnswerInsteadOfTheStoreUntilCleared)
{
    // script returns the operation's entry by reference, so the later lines add to the same script
    // rather than replace it.
    m_ops->script(u"guardaDeposito"_s).reply = GatewayOperations::result(-7, u"Servicio en mantenimiento"_s);
    EXPECT_EQ(codigo(reply(u"Deposito"_s, u"guardaDeposito"_s, {header(), text({})})), -7);
    // The reply set above is still there, so this also shows that a fault takes precedence over a
    // reply.
    m_ops->script(u"guardaDeposito"_s).fault = OperationScript::Fault {u"Server.Down"_s, u"caído"_s};
    const auto faulted = call(u"Deposito"_s, u"guardaDeposito"_s, {header(), text({})});
    ASSERT_TRUE(std::holds_alternative<GatewayOperations::Fault>(faulted));
    EXPECT_EQ(std::get<GatewayOperations::Fault>(faulted).faultCode, u"Server.Down"_s);
    m_ops->script(u"guardaDeposito"_s).delayMs = 250;
    // The operations just report the delay, and an operation without a script has none.
    EXPECT_EQ(m_ops->delayFor(u"guardaDeposito"_s), 250);
    EXPECT_EQ(m_ops->delayFor(u"guardaCheque"_s), 0);

    // Removes the reply, the fault and the delay together, after which the store answers again.
    m_ops->clearScripts();
    EXPECT_EQ(codigo(reply(u"Deposito"_s, u"guardaDeposito"_s, {header(), text({})})), 0);
    EXPECT_EQ(m_ops->delayFor(u"guardaDeposito"_s), 0);
}

// A store whose statements fail answers faults, never an empty or negative answer.
struct BrokenStoreCase
{
    const char* name;
    const char* droppedTable;
    QString service;
    QString operation;
    // A function rather than a list, so the arguments are built when the test runs and not when
    // the table is set up.
    std::function<ValueList()> arguments;
};

class GatewayOperationsBrokenStore : public GatewayOperationsTest, public ::testing::WithParamInterface<BrokenStoreCase>
{ };

TEST_P(GatewayOperationsBrokenStore, AnswersAFault)
{
    const auto& c = GetParam();
    {
        // Another connection breaks the schema under the gateway's feet.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"breaker"_s);
        db.setDatabaseName(m_dir.filePath(u"g.sqlite"_s));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // With foreign keys on, SQLite deletes the rows before dropping a table and can refuse if
        // others refer to them. The setting belongs to this connection, so the gateway's own is
        // not affected.
        ASSERT_TRUE(query.exec(u"PRAGMA foreign_keys = OFF"_s));
        // SQL parameters cannot stand for a table name, so it is put into the text.
        ASSERT_TRUE(query.exec(u"DROP TABLE %1"_s.arg(QString::fromLatin1(c.droppedTable))))
            << query.lastError().text().toStdString();
    }
    // Comes after the block because Qt requires that no database or query object still uses the
    // connection when it is removed.
    QSqlDatabase::removeDatabase(u"breaker"_s);
    const auto outcome = call(c.service, c.operation, c.arguments());
    const auto* fault = std::get_if<GatewayOperations::Fault>(&outcome);
    // The message is evaluated just when the assertion fails. The outcome then holds a Value, so
    // the get cannot throw.
    ASSERT_NE(fault, nullptr) << std::get<Value>(outcome).describe().toStdString();
    EXPECT_EQ(fault->faultCode, u"Server.Processing"_s);
    // The statement's error text stays in the gateway.
    EXPECT_FALSE(fault->faultString.contains(QString::fromLatin1(c.droppedTable)));
}

// Each operation is paired with a table it reads or writes. The arguments are well formed, so the
// call gets past the argument checks and fails at the store. The two sign-in cases drop different
// tables, to break the user lookup and the session check separately.
INSTANTIATE_TEST_SUITE_P(Cases, GatewayOperationsBrokenStore,
    ::testing::Values(BrokenStoreCase {"Branches", "sucursal", u"Sucursal"_s, u"getSucursalEmpresa"_s,
                          [] {
                              return ValueList {text(u"0815"_s), text(u"0"_s)};
                          }},
        BrokenStoreCase {"BranchDetail", "sucursal", u"Sucursal"_s, u"getDetalleSucursal"_s,
            [] {
                return ValueList {text(u"0815"_s), text(u"0001"_s), text(u"0"_s)};
            }},
        BrokenStoreCase {"Accounts", "cuenta_deposito", u"CuentaDeposito"_s, u"getCuentaDepositoBancoEmpresa"_s,
            [] {
                return ValueList {text(u"0457"_s), text(u"0815"_s), text(u"0001"_s), text(u"0"_s)};
            }},
        BrokenStoreCase {"ChequeCheck", "cheque", u"Cheques"_s, u"validaCheque"_s,
            [] {
                // One member is enough here, as the statement must fail whatever it looks for.
                return ValueList {typed(u"VOCheques"_s, {{u"co_banco"_s, text(u"0457"_s)}})};
            }},
        BrokenStoreCase {"Cheques", "cheque", u"Cheques"_s, u"getCheque"_s,
            [] {
                return ValueList {Value(1), text(u"0"_s), text(u"0"_s)};
            }},
        BrokenStoreCase {"Deposits", "deposito", u"Deposito"_s, u"getDeposito"_s,
            [] {
                return ValueList {Value(1), text(u"0"_s)};
            }},
        BrokenStoreCase {
            "Logout", "sesion", u"MyLogin"_s, u"logoutUser"_s, [] { return ValueList {text(u"cajero"_s)}; }},
        // A session check that cannot run lets nobody in.
        BrokenStoreCase {"SessionCheck", "sesion", u"MyLogin"_s, u"authenticateUser"_s,
            [] {
                // Writes out the mark that fakeEncrypt adds, so that decryption succeeds and the
                // sign-in gets as far as the store.
                return ValueList {text(u"enc:cajero"_s), text(u"enc:"_s + kPassword), text(u"0457"_s)};
            }},
        BrokenStoreCase {"UserLookup", "usuario", u"MyLogin"_s, u"authenticateUser"_s,
            [] {
                return ValueList {text(u"enc:cajero"_s), text(u"enc:"_s + kPassword), text(u"0457"_s)};
            }}),
    [](const auto& info) { return std::string(info.param.name); });

// Every record goes out with every member the app's record class has, nulls included.
TEST_F(GatewayOperationsTest, SendsEveryMemberOfEachRecord)
{
    // The names are compared as vectors, so their order must match the record class as well as
    // their number.
    const auto memberNames = [](const Value& object) {
        std::vector<QString> names;
        for (const auto& [name, value] : object.asObject()->members())
            names.push_back(name);
        return names;
    };
    const auto fieldNames = [](const platform::model::RecordClass& recordClass) {
        std::vector<QString> names;
        for (const auto& field : recordClass.fields)
            names.push_back(field.name);
        return names;
    };
    // Returns a copy of the first element, so it stays valid once the reply it came from is gone.
    const auto first = [](const Value& list) { return list.asList()->front(); };
    const auto& user = valueObjects::VOUsuario::create()->recordClass();
    EXPECT_EQ(memberNames(signIn(u"gerente"_s, kPassword)), fieldNames(user));
    // A refused sign-in must have the full set of members too.
    EXPECT_EQ(memberNames(signIn(u"gerente"_s, u"mala"_s)), fieldNames(user));
    EXPECT_EQ(memberNames(first(reply(u"Sucursal"_s, u"getSucursalEmpresa"_s, {text(u"0815"_s), text(u"0"_s)}))),
        fieldNames(valueObjects::VOSucursal::create()->recordClass()));
    EXPECT_EQ(memberNames(first(reply(u"CuentaDeposito"_s, u"getCuentaDepositoBancoEmpresa"_s,
                  {text(u"0457"_s), text(u"0815"_s), text(u"0001"_s), text(u"0"_s)}))),
        fieldNames(valueObjects::VOCuentaDeposito::create()->recordClass()));
}

TEST_F(GatewayOperationsTest, HashesSignInsOffThisThreadUpToItsCapAndRefusesBeyond)
{
    // These settings replace the fixture's as a whole, so what is not set here falls back to its
    // default. The cap of 1 lets a second sign-in exceed it.
    GatewayOperations::Settings settings;
    settings.decrypt = [](const QString& wire) { return wire.mid(4); };
    settings.clock = [this] { return m_now; };
    settings.passwordIterations = 1000;
    settings.maxSignInsInFlight = 1;
    m_ops->setSettings(settings);
    const RemoteCall signIn {u"MyLogin"_s, u"MyLogin"_s, u"authenticateUser"_s,
        {text(fakeEncrypt(u"cajero"_s)), text(fakeEncrypt(kPassword)), text(u"0457"_s)}};

    std::vector<GatewayOperations::Outcome> outcomes;
    // Collects the outcomes in the order they arrive, which here is not the order in which they
    // were asked.
    const auto keep = [&outcomes](GatewayOperations::Outcome outcome) { outcomes.push_back(std::move(outcome)); };
    m_ops->answer(signIn, keep);
    // The hash runs elsewhere: nothing is answered before this thread's events run.
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(m_ops->signInsInFlight(), 1);
    // The first sign-in still holds the one place, so this is refused before answer returns. That
    // is why the busy fault is at index 0 and the first call's result at index 1.
    m_ops->answer(signIn, keep);
    ASSERT_EQ(outcomes.size(), 1u);
    const auto* busy = std::get_if<GatewayOperations::Fault>(&outcomes[0]);
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(busy->faultCode, u"Server.Busy"_s);

    // Waiting runs this thread's events, through which the finished hash is delivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 2; }, 10'000));
    ASSERT_TRUE(std::holds_alternative<Value>(outcomes[1]));
    EXPECT_EQ(codigo(std::get<Value>(outcomes[1])), 0);
    // The place is given back once the sign-in is answered; otherwise the cap would block all
    // later ones.
    EXPECT_EQ(m_ops->signInsInFlight(), 0);
}
