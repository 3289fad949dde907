/*
 * Checks the five service proxies against a table with one row for each operation: wire name,
 * argument kinds and a lambda that calls the typed method. A recording channel takes the place of
 * the network, logs each message and queues a reply on the event loop, so a token is still open
 * when the method returns and is completed only while a test waits. Around the table, further
 * tests cover declared result types, conversion of replies, registration of record classes,
 * independence of two proxies of one service, and the endpoint in use. That last test changes
 * process-wide settings and has to put them back.
 */
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "Trunel.h"
#include "platform/model/ObservableList.h"
#include "platform/model/RecordBase.h"
#include "platform/remoting/Channel.h"
#include "platform/remoting/ClassAliasRegistry.h"
#include "platform/remoting/RemotingClient.h"
#include "services/ProxySetup.h"
#include "services/cheques/Cheques.h"
#include "services/cuentadeposito/CuentaDeposito.h"
#include "services/deposito/Deposito.h"
#include "services/mylogin/MyLogin.h"
#include "services/sucursal/Sucursal.h"
#include "valueObjects/Array.h"
#include "valueObjects/VOCheques.h"
#include "valueObjects/VOCuentaDeposito.h"
#include "valueObjects/VODeposito.h"
#include "valueObjects/VORelacionCheque.h"
#include "valueObjects/VOSucursal.h"
#include "valueObjects/VOUsuario.h"

using platform::model::RecordBase;
using platform::model::Value;
using platform::model::ValueList;
using platform::model::ValueObject;
using platform::remoting::AcknowledgeMessage;
using platform::remoting::AsyncTokenPtr;
using platform::remoting::Channel;
using platform::remoting::ClassAliasRegistry;
using platform::remoting::RemotingClient;
using platform::remoting::RemotingMessage;
using namespace Qt::StringLiterals;
using namespace valueObjects;

namespace {

// Records what a proxy sends and answers each call, later on the event loop, with the reply the
// test set for that operation.
class RecordingChannel final : public Channel
{
public:
    // What the test and the channels share. It is held by shared_ptr because each client owns its
    // channel, while several channels may write to one log that the test reads.
    struct Log
    {
        std::vector<RemotingMessage> sent;
        // An empty object is enough for tests that look only at what was sent. The function is
        // read at each call, so a test can replace it after the proxies are built.
        std::function<Value(const RemotingMessage&)> reply = [](const RemotingMessage&) { return Value::object(); };
    };

    explicit RecordingChannel(std::shared_ptr<Log> log)
        : m_log(std::move(log))
    { }

    void call(RemotingMessage message, Done done) override
    {
        // Copied and not moved, since the message is still needed for the id and the reply below.
        m_log->sent.push_back(message);
        AcknowledgeMessage ack;
        ack.correlationId = message.messageId;
        // The answer is worked out during the call and only its delivery waits. Replacing the
        // reply function afterwards does not change a call already made.
        ack.body = m_log->reply(message);
        // A queued invocation cannot run inside call(), so the caller gets its token before the
        // reply. The context is the application object and the closure owns both the callback and
        // the answer, so delivery does not depend on the channel still being there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done = std::move(done), ack = std::move(ack)] { done(ack); },
            Qt::QueuedConnection);
    }

private:
    std::shared_ptr<Log> m_log;
};

// One proxy of each service, all writing to the same log in the order of their calls.
struct Proxies
{
    MyLogin myLogin;
    Sucursal sucursal;
    CuentaDeposito cuentaDeposito;
    Cheques cheques;
    Deposito deposito;
    // Filled by its initialiser before the constructor body runs, where the channels take their
    // share of it.
    std::shared_ptr<RecordingChannel::Log> log = std::make_shared<RecordingChannel::Log>();

    Proxies()
    {
        // Goes through the common base, which gives access to the client. Each client becomes the
        // owner of a channel of its own; only the log is shared.
        for (platform::remoting::RemoteObject* proxy : std::initializer_list<platform::remoting::RemoteObject*> {
                 &myLogin, &sucursal, &cuentaDeposito, &cheques, &deposito})
            proxy->client().setChannel(std::make_unique<RecordingChannel>(log));
    }
};

// The arguments of one call: a distinct value per position, of the declared kind. Untyped
// positions get values of every kind the app passes (bytes, records, objects, null, ...).
class A
{
public:
    // Any marks an untyped parameter, whose value is picked by its position. The other kinds fix
    // the type for methods with typed parameters.
    enum Kind { Any, Text, Number, Cheque };

    explicit A(const std::vector<Kind>& kinds)
    {
        // The position goes into the value. For example, the kinds Number, Any give 10.5 at
        // position 0 and a deposit record at position 1.
        for (std::size_t i = 0; i < kinds.size(); ++i)
            m_values.push_back(make(kinds[i], i));
    }

    // at() throws for a position beyond the listed kinds, so a row whose lambda reads more
    // arguments than it declares fails instead of reading past the end.
    [[nodiscard]] const Value& any(std::size_t i) const { return m_values.at(i); }
    [[nodiscard]] QString text(std::size_t i) const { return m_values.at(i).toText(); }
    [[nodiscard]] double number(std::size_t i) const { return m_values.at(i).toNumber(); }
    // Hands out the record held by the stored value and not a fresh one, so what the proxy
    // receives can be compared with values() later.
    [[nodiscard]] std::shared_ptr<VOCheques> cheque(std::size_t i) const
    {
        return m_values.at(i).asRecordOf<VOCheques>();
    }
    [[nodiscard]] const ValueList& values() const { return m_values; }

private:
    // Texts and numbers carry their index, so two swapped arguments of the same kind are noticed:
    // three texts become texto-0, texto-1 and texto-2.
    static Value make(Kind kind, std::size_t i)
    {
        switch (kind) {
        case Text:
            return Value(u"texto-%1"_s.arg(i));
        case Number:
            return Value(10.5 + static_cast<double>(i));
        case Cheque:
            return Value(std::make_shared<VOCheques>());
        // Leaves this switch, so that the one below chooses by position.
        case Any:
            break;
        }
        // The choice repeats after six positions: with eight untyped arguments, position 6 gets
        // bytes again and position 7 another deposit record.
        switch (i % 6) {
        case 0:
            return Value::bytes(QByteArray("\xFF\xD8\x01\x02\xFF\xD9", 6));
        case 1:
            return Value(std::make_shared<VODeposito>());
        case 2:
            // An explicit null must arrive as an argument in its place, not be left out.
            return Value::null();
        case 3:
            return Value(3.25);
        case 4:
            return Value(u"libre"_s);
        default:
            return Value::object();
        }
    }

    ValueList m_values;
};

// One operation as the tests see it. The kinds must match the parameters of the method in number
// and order, because the body that was sent is compared with all the generated values, whether or
// not the lambda used them.
struct ProxyCall
{
    QString service;
    QString operation;
    std::vector<A::Kind> kinds;
    std::function<AsyncTokenPtr(Proxies&, const A&)> invoke;
};

// The rows stand in the order of the services and, within a service, in the order of its
// operations map. A test below walks both with one index, so a new operation has to go in at its
// own place and not simply at the end. Being a local static, the table is built on first use,
// which lets the test suite ask for it while tests are being registered.
const std::vector<ProxyCall>& allCalls()
{
    static const std::vector<ProxyCall> calls {
        {u"MyLogin"_s, u"crearUsuario"_s, {A::Any, A::Any},
            [](Proxies& p, const A& a) { return p.myLogin.crearUsuario(a.any(0), a.any(1)); }},
        {u"MyLogin"_s, u"getSession"_s, {A::Any},
            [](Proxies& p, const A& a) { return p.myLogin.getSession(a.any(0)); }},
        {u"MyLogin"_s, u"logoutUser"_s, {A::Any},
            [](Proxies& p, const A& a) { return p.myLogin.logoutUser(a.any(0)); }},
        {u"MyLogin"_s, u"authenticateUser"_s, {A::Text, A::Text, A::Text},
            [](Proxies& p, const A& a) { return p.myLogin.authenticateUser(a.text(0), a.text(1), a.text(2)); }},
        {u"Sucursal"_s, u"getSucursal"_s, {A::Any},
            [](Proxies& p, const A& a) { return p.sucursal.getSucursal(a.any(0)); }},
        {u"Sucursal"_s, u"getDetalleSucursal"_s, {A::Any, A::Any, A::Any},
            [](Proxies& p, const A& a) { return p.sucursal.getDetalleSucursal(a.any(0), a.any(1), a.any(2)); }},
        {u"Sucursal"_s, u"getSucursalEmpresa"_s, {A::Text, A::Any},
            [](Proxies& p, const A& a) { return p.sucursal.getSucursalEmpresa(a.text(0), a.any(1)); }},
        {u"Sucursal"_s, u"getSucursalEmpresaBanco"_s, {A::Any, A::Any, A::Any},
            [](Proxies& p, const A& a) { return p.sucursal.getSucursalEmpresaBanco(a.any(0), a.any(1), a.any(2)); }},
        {u"Sucursal"_s, u"guardaSucursal"_s, {A::Any, A::Any},
            [](Proxies& p, const A& a) { return p.sucursal.guardaSucursal(a.any(0), a.any(1)); }},
        {u"Sucursal"_s, u"actualizaSucursal"_s, {A::Any, A::Any},
            [](Proxies& p, const A& a) { return p.sucursal.actualizaSucursal(a.any(0), a.any(1)); }},
        {u"CuentaDeposito"_s, u"getCuentaDeposito"_s, {A::Any, A::Any, A::Any, A::Any},
            [](Proxies& p, const A& a) {
                // Four untyped arguments: bytes, a deposit record, null and the number 3.25, in
                // that order.
                return p.cuentaDeposito.getCuentaDeposito(a.any(0), a.any(1), a.any(2), a.any(3));
            }},
        {u"CuentaDeposito"_s, u"getCuentaDepositoEmpresaSucursal"_s, {A::Text, A::Text, A::Any},
            [](Proxies& p, const A& a) {
                // The untyped argument stands at position 2 and is therefore null.
                return p.cuentaDeposito.getCuentaDepositoEmpresaSucursal(a.text(0), a.text(1), a.any(2));
            }},
        {u"CuentaDeposito"_s, u"getCuentaDepositoBancoEmpresa"_s, {A::Text, A::Text, A::Text, A::Any},
            [](Proxies& p, const A& a) {
                // The untyped argument stands at position 3 and is therefore the number 3.25,
                // after the texts texto-0 to texto-2.
                return p.cuentaDeposito.getCuentaDepositoBancoEmpresa(a.text(0), a.text(1), a.text(2), a.any(3));
            }},
        {u"CuentaDeposito"_s, u"guardaCuentaDesposito"_s, {A::Any, A::Any},
            [](Proxies& p, const A& a) { return p.cuentaDeposito.guardaCuentaDesposito(a.any(0), a.any(1)); }},
        {u"CuentaDeposito"_s, u"actualizaCuentaDesposito"_s, {A::Any, A::Any},
            [](Proxies& p, const A& a) { return p.cuentaDeposito.actualizaCuentaDesposito(a.any(0), a.any(1)); }},
        {u"CuentaDeposito"_s, u"getCuentaDepositoHist"_s, {A::Any, A::Any, A::Any, A::Any},
            [](Proxies& p, const A& a) {
                return p.cuentaDeposito.getCuentaDepositoHist(a.any(0), a.any(1), a.any(2), a.any(3));
            }},
        {u"Cheques"_s, u"getCheque"_s, {A::Number, A::Text, A::Any},
            [](Proxies& p, const A& a) { return p.cheques.getCheque(a.number(0), a.text(1), a.any(2)); }},
        {u"Cheques"_s, u"getChequeTodo"_s, {A::Text, A::Text, A::Text, A::Text, A::Any, A::Text, A::Text, A::Text},
            [](Proxies& p, const A& a) {
                // Only position 4 is untyped and gets the text "libre". The texts around it run
                // from texto-0 to texto-3 and from texto-5 to texto-7.
                return p.cheques.getChequeTodo(
                    a.text(0), a.text(1), a.text(2), a.text(3), a.any(4), a.text(5), a.text(6), a.text(7));
            }},
        {u"Cheques"_s, u"guardaCheque"_s, {A::Cheque, A::Any, A::Any, A::Text},
            [](Proxies& p, const A& a) { return p.cheques.guardaCheque(a.cheque(0), a.any(1), a.any(2), a.text(3)); }},
        {u"Cheques"_s, u"actualizaCheque"_s, {A::Any, A::Any},
            [](Proxies& p, const A& a) { return p.cheques.actualizaCheque(a.any(0), a.any(1)); }},
        {u"Cheques"_s, u"actualizaChequeDeposito"_s, {A::Number, A::Any},
            [](Proxies& p, const A& a) { return p.cheques.actualizaChequeDeposito(a.number(0), a.any(1)); }},
        {u"Cheques"_s, u"eliminarCheque"_s, {A::Number, A::Any},
            [](Proxies& p, const A& a) { return p.cheques.eliminarCheque(a.number(0), a.any(1)); }},
        {u"Cheques"_s, u"actualizaEstatusCheque"_s, {A::Any, A::Any, A::Any, A::Any, A::Any, A::Any},
            [](Proxies& p, const A& a) {
                // Six untyped arguments go through each of the six choices by position exactly
                // once.
                return p.cheques.actualizaEstatusCheque(a.any(0), a.any(1), a.any(2), a.any(3), a.any(4), a.any(5));
            }},
        {u"Cheques"_s, u"getImagen"_s, {A::Number, A::Any},
            [](Proxies& p, const A& a) { return p.cheques.getImagen(a.number(0), a.any(1)); }},
        {u"Cheques"_s, u"SaveAsJPEG"_s, {A::Any},
            [](Proxies& p, const A& a) { return p.cheques.SaveAsJPEG(a.any(0)); }},
        {u"Cheques"_s, u"actualizaRelacion"_s, {A::Any, A::Any, A::Any},
            [](Proxies& p, const A& a) { return p.cheques.actualizaRelacion(a.any(0), a.any(1), a.any(2)); }},
        {u"Cheques"_s, u"getDatos"_s, {}, [](Proxies& p, const A&) { return p.cheques.getDatos(); }},
        {u"Cheques"_s, u"getChequeTotales"_s, {A::Any, A::Any, A::Any, A::Any, A::Any, A::Any, A::Any, A::Any},
            [](Proxies& p, const A& a) {
                // With eight untyped arguments the choice starts over, so the last two are bytes
                // and a deposit record.
                return p.cheques.getChequeTotales(
                    a.any(0), a.any(1), a.any(2), a.any(3), a.any(4), a.any(5), a.any(6), a.any(7));
            }},
        {u"Cheques"_s, u"validaCheque"_s, {A::Cheque},
            [](Proxies& p, const A& a) { return p.cheques.validaCheque(a.cheque(0)); }},
        {u"Deposito"_s, u"getDeposito"_s, {A::Number, A::Any},
            [](Proxies& p, const A& a) { return p.deposito.getDeposito(a.number(0), a.any(1)); }},
        {u"Deposito"_s, u"getDepositosPendientes"_s, {A::Any, A::Any, A::Any, A::Any, A::Any, A::Any},
            [](Proxies& p, const A& a) {
                return p.deposito.getDepositosPendientes(a.any(0), a.any(1), a.any(2), a.any(3), a.any(4), a.any(5));
            }},
        {u"Deposito"_s, u"guardaDeposito"_s, {A::Any, A::Any},
            [](Proxies& p, const A& a) { return p.deposito.guardaDeposito(a.any(0), a.any(1)); }},
        {u"Deposito"_s, u"actualizaEncabezado"_s, {A::Any, A::Any},
            [](Proxies& p, const A& a) { return p.deposito.actualizaEncabezado(a.any(0), a.any(1)); }},
        {u"Deposito"_s, u"actualizaDeposito"_s, {A::Any, A::Any, A::Any},
            [](Proxies& p, const A& a) { return p.deposito.actualizaDeposito(a.any(0), a.any(1), a.any(2)); }},
        {u"Deposito"_s, u"aprobarDeposito"_s, {A::Number, A::Any},
            [](Proxies& p, const A& a) { return p.deposito.aprobarDeposito(a.number(0), a.any(1)); }},
        {u"Deposito"_s, u"eliminarDeposito"_s, {A::Any, A::Any},
            [](Proxies& p, const A& a) { return p.deposito.eliminarDeposito(a.any(0), a.any(1)); }},
        {u"Deposito"_s, u"recalculaEncabezado"_s, {A::Any, A::Any},
            [](Proxies& p, const A& a) { return p.deposito.recalculaEncabezado(a.any(0), a.any(1)); }},
    };
    return calls;
}

// Builds an object the way a reply carries it, with the alias under which its record class is
// registered. Callers that want a plain object pass {} for the alias.
Value typed(const QString& alias, std::initializer_list<std::pair<QString, Value>> members = {})
{
    auto object = std::make_shared<ValueObject>(alias);
    for (const auto& [k, v] : members)
        object->insert(k, v);
    return Value(object);
}

// Reads a field by name, so the tests do not depend on field positions. A name the class does not
// have gives an undefined value instead of an access with a negative index.
Value field(const std::shared_ptr<RecordBase>& record, QStringView name)
{
    const int index = record->recordClass().indexOf(name);
    return index < 0 ? Value() : record->fieldValue(static_cast<std::size_t>(index));
}

// Runs the event loop until the token has its reply.
Value replyOf(const AsyncTokenPtr& token)
{
    // Waiting processes events, and that is what delivers the queued reply. It gives up after five
    // seconds. The expectation is not fatal, so the token's result is returned even then and the
    // caller's own checks go on with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return token->isComplete(); }, 5000));
    return token->result();
}

// Holds no state: each case builds its own Proxies, so no log is carried over from one operation
// to the next.
class ServiceProxyCall : public ::testing::TestWithParam<ProxyCall>
{ };

} // namespace

// Compares the table with the proxies in both directions: each row must be found in a client, and
// each operation of a client must be named by the row at the same place.
TEST(ServiceProxies, OfferEveryOperationOfTheGatewayWithItsWireName)
{
    // The sum of the sizes checked for each service below: 4 + 6 + 6 + 13 + 8 = 37.
    EXPECT_EQ(allCalls().size(), 37u);
    Proxies p;
    for (const ProxyCall& c : allCalls()) {
        const RemotingClient* client = nullptr;
        for (const platform::remoting::RemoteObject* proxy :
            std::initializer_list<const platform::remoting::RemoteObject*> {
                &p.myLogin, &p.sucursal, &p.cuentaDeposito, &p.cheques, &p.deposito}) {
            // A row names its service by destination, so this is how it finds its proxy.
            if (proxy->destination() == c.service)
                client = &proxy->client();
        }
        // Fatal, because the next line dereferences the pointer.
        ASSERT_NE(client, nullptr) << c.service.toStdString();
        EXPECT_NE(client->operation(c.operation), nullptr) << c.operation.toStdString();
    }
    // The operations maps hold exactly these, in the service's order.
    EXPECT_EQ(p.myLogin.client().operations().size(), 4u);
    EXPECT_EQ(p.sucursal.client().operations().size(), 6u);
    EXPECT_EQ(p.cuentaDeposito.client().operations().size(), 6u);
    EXPECT_EQ(p.cheques.client().operations().size(), 13u);
    EXPECT_EQ(p.deposito.client().operations().size(), 8u);
    // One index runs across all five services, so the proxies must be listed in the table's order.
    // Counted from 0, the rows of Sucursal begin at 4, those of CuentaDeposito at 10, of Cheques
    // at 16 and of Deposito at 29.
    std::size_t i = 0;
    for (const auto* proxy : std::initializer_list<const platform::remoting::RemoteObject*> {
             &p.myLogin, &p.sucursal, &p.cuentaDeposito, &p.cheques, &p.deposito}) {
        for (const auto& op : proxy->client().operations())
            EXPECT_EQ(op.name(), allCalls()[i++].operation);
    }
}

TEST(ServiceProxies, DeclareTheResultOfEveryOperation)
{
    using platform::remoting::ResultType;
    // What one operation should declare. A reply that is one record has its class in recordClass.
    // A reply that is a list of records has their class in elementType, while its kind stays
    // Object.
    struct Declared
    {
        ResultType::Kind kind;
        const platform::model::RecordClass* recordClass;
        const platform::model::RecordClass* elementType;
    };
    // Every operation not named here answers a plain result object read by key.
    const std::map<QString, Declared> typedResults {
        {u"authenticateUser"_s, {ResultType::Kind::Record, &VOUsuario::recordType(), nullptr}},
        {u"getSucursalEmpresa"_s, {ResultType::Kind::Object, nullptr, &VOSucursal::recordType()}},
        {u"getCuentaDepositoBancoEmpresa"_s, {ResultType::Kind::Object, nullptr, &VOCuentaDeposito::recordType()}},
        {u"getCheque"_s, {ResultType::Kind::Object, nullptr, &VOCheques::recordType()}},
        {u"getChequeTodo"_s, {ResultType::Kind::Record, &Array::recordType(), nullptr}},
        {u"getDeposito"_s, {ResultType::Kind::Object, nullptr, &VODeposito::recordType()}},
    };
    Proxies p;
    std::size_t typed = 0;
    for (const auto* proxy : std::initializer_list<const platform::remoting::RemoteObject*> {
             &p.myLogin, &p.sucursal, &p.cuentaDeposito, &p.cheques, &p.deposito}) {
        for (const auto& op : proxy->client().operations()) {
            // The operation name alone is enough as a key, since no two services share one.
            const auto it = typedResults.find(op.name());
            // An operation with an entry is counted and its entry taken; the comma expression does
            // both. Any other operation is expected to be a plain object without a record class.
            const Declared expected = it == typedResults.end() ? Declared {ResultType::Kind::Object, nullptr, nullptr}
                                                               : (++typed, it->second);
            EXPECT_EQ(op.resultType().kind(), expected.kind) << op.name().toStdString();
            EXPECT_EQ(op.resultType().recordClass(), expected.recordClass) << op.name().toStdString();
            EXPECT_EQ(op.resultElementType(), expected.elementType) << op.name().toStdString();
        }
    }
    // An entry that none of the proxies offers would never be looked up. This count makes it show.
    EXPECT_EQ(typed, typedResults.size());
}

// Runs once for each row of the table.
TEST_P(ServiceProxyCall, SendsItsOperationWithTheArgumentsInOrderAndUnchanged)
{
    const ProxyCall& c = GetParam();
    Proxies p;
    // Generated once, then used twice: as the input of the call and as the expected body.
    const A args(c.kinds);
    const AsyncTokenPtr token = c.invoke(p, args);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->operationName(), c.operation);
    EXPECT_FALSE(token->isComplete()); // handed back before any reply

    ASSERT_EQ(p.log->sent.size(), 1u);
    const RemotingMessage& sent = p.log->sent.front();
    EXPECT_EQ(sent.operation, c.operation);
    EXPECT_EQ(sent.destination, c.service);
    EXPECT_EQ(sent.source, c.service);
    // Fatal, because the loop reads both lists with the same index.
    ASSERT_EQ(sent.body.size(), args.values().size());
    for (std::size_t i = 0; i < sent.body.size(); ++i)
        EXPECT_TRUE(Value::same(sent.body[i], args.values()[i]))
            << "argument " << i << ": " << sent.body[i].describe().toStdString();
    // Lets the queued reply arrive while the proxies still exist, so it is not left over for the
    // event loop of a later test.
    replyOf(token);
}

// The operation name becomes the name of the test case, so it must be unique across all services
// and use only characters that googletest accepts in a name.
INSTANTIATE_TEST_SUITE_P(All, ServiceProxyCall, ::testing::ValuesIn(allCalls()),
    [](const auto& info) { return info.param.operation.toStdString(); });

// No reply is awaited: a message is in the log as soon as the method returns, and the order of the
// log is the order of the three calls.
TEST(ServiceProxies, SendEightArgumentsOrNoneWhereTheOperationSaysSo)
{
    Proxies p;
    p.cheques.getDatos();
    p.cheques.getChequeTodo(u"a"_s, u"b"_s, u"c"_s, u"d"_s, Value(), u"f"_s, u"g"_s, u"h"_s);
    p.cheques.getChequeTotales(Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7), Value(8));
    ASSERT_EQ(p.log->sent.size(), 3u);
    EXPECT_TRUE(p.log->sent[0].body.empty());
    EXPECT_EQ(p.log->sent[1].body.size(), 8u);
    // The undefined argument keeps its place. If it were dropped, the three texts after it would
    // move up and the body would have seven entries.
    EXPECT_TRUE(p.log->sent[1].body[4].isUndefined());
    EXPECT_EQ(p.log->sent[2].body.size(), 8u);
    EXPECT_EQ(p.log->sent[2].body[7].toNumber(), 8);
}

// One reply function serves all the calls below. It answers by operation name with objects that
// carry an alias, and each check then looks at what the client made of them.
TEST(ServiceProxies, DeliverRepliesConvertedToTheDeclaredTypes)
{
    Proxies p;
    p.log->reply = [](const RemotingMessage& m) -> Value {
        const QString& op = m.operation;
        if (op == u"authenticateUser"_s)
            return typed(u"VOUsuario"_s,
                {{u"co_emprsa"_s, Value(u"0815"_s)}, {u"resultado"_s, typed({}, {{u"codigo"_s, Value(0)}})}});
        if (op == u"getSucursalEmpresa"_s)
            return Value::list({typed(u"VOSucursal"_s, {{u"co_sucurs"_s, Value(u"0001"_s)}}),
                typed(u"VOSucursal"_s, {{u"co_sucurs"_s, Value(u"0002"_s)}})});
        if (op == u"getCuentaDepositoBancoEmpresa"_s)
            return Value::list({typed(u"VOCuentaDeposito"_s, {{u"nu_cta_depost"_s, Value(u"0457"_s)}})});
        if (op == u"getCheque"_s)
            return Value::list({typed(u"VOCheques"_s, {{u"nu_serial_cheq"_s, Value(u"00000001"_s)}})});
        if (op == u"getDeposito"_s)
            return Value::list({typed(u"VODeposito"_s, {{u"nu_seq_depost"_s, Value(7)}})});
        if (op == u"validaCheque"_s)
            return Value(true);
        if (op == u"getChequeTodo"_s)
            return typed(u"Array"_s);
        // For operations not named above: a plain object with a result code of 0 and the sequence
        // number 12.
        return typed({}, {{u"resultado"_s, typed({}, {{u"codigo"_s, Value(0)}})}, {u"nu_seq_depost"_s, Value(12)}});
    };

    const Value user = replyOf(p.myLogin.authenticateUser(u"u"_s, u"c"_s, u"0457"_s));
    const auto usuario = user.asRecordOf<VOUsuario>();
    // Fatal, since the fields are read through this pointer next. On failure the message describes
    // the value that came instead.
    ASSERT_NE(usuario, nullptr) << user.describe().toStdString();
    EXPECT_EQ(field(usuario, u"co_emprsa").toText(), u"0815"_s);
    // The nested object has no record class of its own and is still read by key after the object
    // around it has become a record.
    EXPECT_EQ(field(usuario, u"resultado").get(u"codigo").toNumber(), 0);

    // A fatal assertion leaves only this lambda, which is possible because it returns nothing. The
    // test itself carries on with the next reply.
    const auto expectListOf = [](const Value& reply, const QString& alias, std::size_t n) {
        const auto list = reply.asCollection();
        ASSERT_NE(list, nullptr) << reply.describe().toStdString();
        ASSERT_EQ(list->items().size(), n);
        for (const Value& item : list->items()) {
            ASSERT_TRUE(item.isRecord());
            // The alias is compared for each element, so a list in which only the first one was
            // converted would not pass.
            EXPECT_EQ(item.asRecord()->recordClass().alias, alias);
        }
    };
    const Value branches = replyOf(p.sucursal.getSucursalEmpresa(u"0815"_s, Value(u"0"_s)));
    expectListOf(branches, u"VOSucursal"_s, 2);
    // Looks at the second element as its concrete class, not just as a record with the right
    // alias.
    EXPECT_NE(branches.asCollection()->items()[1].asRecordOf<VOSucursal>(), nullptr);
    expectListOf(
        replyOf(p.cuentaDeposito.getCuentaDepositoBancoEmpresa(u"0457"_s, u"0815"_s, u"0001"_s, Value(u"0"_s))),
        u"VOCuentaDeposito"_s, 1);
    expectListOf(replyOf(p.cheques.getCheque(7, u"u"_s, Value())), u"VOCheques"_s, 1);
    const Value deposits = replyOf(p.deposito.getDeposito(7, Value()));
    expectListOf(deposits, u"VODeposito"_s, 1);
    // This 7 is the one in the reply. The 7 given to the call is an argument and has no influence
    // on it.
    EXPECT_EQ(field(deposits.asCollection()->items()[0].asRecord(), u"nu_seq_depost").toNumber(), 7);

    // A bare Boolean reply must stay one and not be wrapped in an object.
    const Value onFile = replyOf(p.cheques.validaCheque(std::make_shared<VOCheques>()));
    ASSERT_TRUE(onFile.isBool());
    EXPECT_TRUE(onFile.toBool());

    const Value todo = replyOf(p.cheques.getChequeTodo({}, {}, {}, {}, Value(), {}, {}, {}));
    // Despite its alias, this reply becomes a single record of the class Array and not a list,
    // which is why both are checked.
    EXPECT_NE(todo.asRecordOf<Array>(), nullptr) << todo.describe().toStdString();
    EXPECT_FALSE(todo.isCollection());

    // The reply function has no branch for this operation, so the object built at its end comes
    // back and the number is 12.
    const Value header = replyOf(p.deposito.guardaDeposito(Value(std::make_shared<VODeposito>()), Value(QString())));
    ASSERT_TRUE(header.isObject());
    EXPECT_EQ(header.get(u"nu_seq_depost").toNumber(), 12);
}

// Each proxy is gone again before the next one is built, so the lookups at the end also show that
// a registration does not depend on a living proxy. They compare addresses: an alias must lead to
// the very class object that recordType() returns, not to an equal one.
TEST(ServiceProxies, RegisterTheRecordsTheirRepliesCarry)
{
    {
        const Sucursal s;
    }
    {
        const CuentaDeposito c;
    }
    {
        const Cheques ch;
    }
    {
        const Deposito d;
    }
    {
        const MyLogin m;
    }
    const auto& registry = ClassAliasRegistry::instance();
    EXPECT_EQ(registry.lookup(u"VOSucursal"), &VOSucursal::recordType());
    EXPECT_EQ(registry.lookup(u"VOCuentaDeposito"), &VOCuentaDeposito::recordType());
    EXPECT_EQ(registry.lookup(u"VOCheques"), &VOCheques::recordType());
    EXPECT_EQ(registry.lookup(u"VORelacionCheque"), &VORelacionCheque::recordType());
    EXPECT_EQ(registry.lookup(u"VODeposito"), &VODeposito::recordType());
    EXPECT_EQ(registry.lookup(u"VOUsuario"), &VOUsuario::recordType());
    EXPECT_EQ(registry.lookup(u"Array"), &Array::recordType());
}

// Two proxies of the same service exist side by side, each with its own channel and log. A call on
// one must not appear in the log of the other, and destroying one must not disturb the other.
TEST(ServiceProxies, ASecondProxyOfAServiceWorksOnItsOwnAndRegistersNothingNew)
{
    auto first = std::make_unique<Cheques>();
    const std::vector<QString> aliases {u"VOCheques"_s, u"VORelacionCheque"_s, u"Array"_s, u"VOSucursal"_s};
    // Taken while only the first proxy exists. Addresses are kept, so a second registration with
    // another class object would be noticed.
    std::vector<const platform::model::RecordClass*> before;
    for (const QString& alias : aliases)
        before.push_back(ClassAliasRegistry::instance().lookup(alias));

    Cheques second;
    for (std::size_t i = 0; i < aliases.size(); ++i)
        EXPECT_EQ(ClassAliasRegistry::instance().lookup(aliases[i]), before[i]) << aliases[i].toStdString();

    auto firstLog = std::make_shared<RecordingChannel::Log>();
    auto secondLog = std::make_shared<RecordingChannel::Log>();
    // Unlike the default object, a Boolean shows that the answer came from the second log.
    secondLog->reply = [](const RemotingMessage&) { return Value(false); };
    first->client().setChannel(std::make_unique<RecordingChannel>(firstLog));
    second.client().setChannel(std::make_unique<RecordingChannel>(secondLog));
    // Both replies are in the queue after these two calls, this one first. Neither has been
    // delivered, as the event loop has not run.
    const AsyncTokenPtr pending = first->getDatos();
    const AsyncTokenPtr token = second.validaCheque(std::make_shared<VOCheques>());
    EXPECT_EQ(firstLog->sent.size(), 1u);
    ASSERT_EQ(secondLog->sent.size(), 1u);
    EXPECT_EQ(secondLog->sent[0].operation, u"validaCheque"_s);

    // Dropping the first proxy leaves the second one answering.
    first.reset();
    // Waiting for the second reply also works off the first one, which was queued earlier. It
    // finds its client gone, so its token stays open.
    EXPECT_TRUE(replyOf(token).isBool());
    EXPECT_FALSE(pending->isComplete());
}

// The proxies get no channel here. Each client obtains one from the default factory and passes its
// endpoint, which lets the test see the address that would be used.
TEST(ServiceProxies, SendToTheGatewaySettingAndNeverToTheBuiltInDefault)
{
    // The endpoint and the factory are process-wide. Both are put back below, or later tests would
    // go on with the values of this one.
    const QString saved = Trunel::ENDPOINT;
    // Set before the proxies are built, because they leave their constructors initialised and with
    // this endpoint.
    Trunel::ENDPOINT = u"https://gateway.example:8443/Kestra/gateway.php"_s;
    auto log = std::make_shared<RecordingChannel::Log>();
    std::vector<QString> endpoints;
    // The lambda refers to local variables, so the factory must not stay in place after the test.
    RemotingClient::setDefaultChannelFactory([&](const QString& endpoint) -> std::unique_ptr<Channel> {
        endpoints.push_back(endpoint);
        return std::make_unique<RecordingChannel>(log);
    });

    {
        // The inner block ends the proxies before the factory is reset.
        MyLogin myLogin;
        Sucursal sucursal;
        CuentaDeposito cuentaDeposito;
        Cheques cheques;
        Deposito deposito;
        // Each proxy with the name it must use both as destination and as source.
        const std::pair<platform::remoting::RemoteObject*, QString> proxies[]
            = {{&myLogin, u"MyLogin"_s}, {&sucursal, u"Sucursal"_s}, {&cuentaDeposito, u"CuentaDeposito"_s},
                {&cheques, u"Cheques"_s}, {&deposito, u"Deposito"_s}};
        for (const auto& [proxy, name] : proxies) {
            EXPECT_TRUE(proxy->isInitialized());
            EXPECT_EQ(proxy->client().endpoint(), Trunel::ENDPOINT);
            EXPECT_EQ(proxy->destination(), name);
            EXPECT_EQ(proxy->client().source(), name);
        }
        // One call for each proxy, which makes five messages. Their tokens are ignored, as only
        // the address and the sending matter.
        myLogin.logoutUser(Value(u"cajero"_s));
        sucursal.getSucursalEmpresa(u"0815"_s, Value(u"0"_s));
        cuentaDeposito.getCuentaDepositoBancoEmpresa(u"0457"_s, u"0815"_s, u"0001"_s, Value(u"0"_s));
        cheques.validaCheque(std::make_shared<VOCheques>());
        deposito.guardaDeposito(Value(std::make_shared<VODeposito>()), Value(QString()));
    }
    // An empty function takes the factory out of use. From here on nothing refers to the local
    // variables above.
    RemotingClient::setDefaultChannelFactory({});
    Trunel::ENDPOINT = saved;

    // One factory call for each client, so no client asked twice or went without.
    ASSERT_EQ(endpoints.size(), 5u);
    for (const QString& endpoint : endpoints) {
        EXPECT_EQ(endpoint, u"https://gateway.example:8443/Kestra/gateway.php"_s);
        EXPECT_NE(endpoint, QString::fromUtf16(services::kBuiltInEndpoint));
    }
    // All five calls also went through the channels the factory made.
    EXPECT_EQ(log->sent.size(), 5u);
}
