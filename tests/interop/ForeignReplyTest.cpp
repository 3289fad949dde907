/*
 * Decodes reply files stored on disk and compares them with values built by hand. The table
 * kReplies pairs each file with its expected target, headers and body, and the parameterised test
 * checks the packet from the outside in. A second test decodes some of the files both with and
 * without the record classes, to compare the sender's members with the class fields. Both depend
 * on the shared alias registry, so the classes must be registered before any typed decode.
 */
#include <functional>
#include <initializer_list>
#include <utility>

#include <QFile>

#include <gtest/gtest.h>

#include "AmfTestSupport.h"
#include "platform/model/ObservableList.h"
#include "platform/remoting/AcknowledgeMessage.h"
#include "platform/remoting/AmfPacketCodec.h"
#include "platform/remoting/ClassAliasRegistry.h"
#include "valueObjects/VOCuentaDeposito.h"
#include "valueObjects/VOSucursal.h"
#include "valueObjects/VOUsuario.h"

using namespace Qt::StringLiterals;
using namespace platform::remoting;
using platform::model::ObservableList;
using platform::model::RecordBase;
using platform::model::Value;
using platform::model::ValueObject;
using remotingtest::deepEqual;
using valueObjects::VOCuentaDeposito;
using valueObjects::VOSucursal;
using valueObjects::VOUsuario;

namespace {

using Members = std::initializer_list<std::pair<QString, Value>>;

// Inserts the members in the order written. It serves for the parts of a reply that have no record
// class, such as resultado.
Value object(Members members)
{
    auto o = std::make_shared<ValueObject>();
    for (const auto& [key, value] : members)
        o->insert(key, value);
    return Value(o);
}

// A record with the given fields set; every other field keeps its start value (null for texts).
template <typename R> Value record(Members fields)
{
    auto r = R::create();
    for (const auto& [name, value] : fields) {
        // indexOf gives a negative number for an unknown field name. That is reported and the
        // field skipped, because the cast below would turn it into a huge index.
        const int index = R::recordType().indexOf(name);
        EXPECT_GE(index, 0) << name.toStdString();
        if (index >= 0) {
            EXPECT_TRUE(r->writeField(static_cast<std::size_t>(index), value));
        }
    }
    return Value(std::shared_ptr<R>(std::move(r)));
}

Value collection(std::initializer_list<Value> items)
{
    return Value(ObservableList::create(platform::model::ValueList(items)));
}

// Returns an empty array when the file cannot be opened, which the parameterised test reports with
// the file's name. The directory macro must be a string literal, as it is joined to the slash at
// compile time.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(TRUNEL_INTEROP_FIXTURES "/") + QLatin1StringView(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Expected values are held as functions because the table is built during static initialisation,
// before SetUp has registered any class. The test calls them when it needs the values.
struct ForeignReply
{
    const char* file;
    const char16_t* target;
    std::function<Value()> headers; // the acknowledgement's own headers
    std::function<Value()> body;
};

// GoogleTest finds this by argument lookup and prints the file name; without it a failure would
// show the parameter as raw bytes.
void PrintTo(const ForeignReply& reply, std::ostream* os)
{
    *os << reply.file;
}

// The part of the file name before the dot also becomes the test name, so it must differ between
// entries even after the hyphens are removed.
const ForeignReply kReplies[] = {
    {"ping-ack.bin", u"/1/onResult",
        [] {
            return object({{u"DSId"_s, u"75D920BB-E7AA-43D4-AD6A-86B1825A1131"_s}});
        },
        [] { return Value::null(); }},
    {"signin-refused.bin", u"/2/onResult", [] { return object({}); },
        [] {
            // Only resultado is set: a refused sign-in still answers with a user record, whose
            // other fields keep their start values.
            return record<VOUsuario>(
                {{u"resultado"_s, object({{u"codigo"_s, -2}, {u"detalle"_s, u"Usuario o clave incorrecta"_s}})}});
        }},
    {"signin-user.bin", u"/3/onResult", [] { return object({}); },
        [] {
            return record<VOUsuario>({{u"st_usuar"_s, u"A"_s}, {u"co_usuar"_s, u"jperez"_s},
                {u"fe_regist_usuar"_s, u"2023-01-15 10:20:30"_s}, {u"co_sucurs"_s, u"3"_s},
                {u"fe_expirc_clave"_s, u"2030-12-31"_s}, {u"nb_sucurs"_s, u"Norte"_s}, {u"co_banco"_s, u"0457"_s},
                {u"co_emprsa"_s, u"12"_s},
                {u"resultado"_s, object({{u"codigo"_s, 0}, {u"token"_s, u"tok-7f3a"_s}, {u"detalle"_s, u""_s}})},
                {u"in_tipo_usuar"_s, u"M"_s}, {u"nb_contct"_s, u"Juan Pérez"_s}, {u"nb_rol"_s, u"Depositante"_s}});
        }},
    {"branch-list.bin", u"/2/onResult", [] { return object({}); },
        [] {
            // The branches differ only in code, name and automatic approval, so the helper takes
            // those three and fixes the company.
            const auto branch = [](const QString& code, const QString& name, const QString& automatic) {
                return record<VOSucursal>({{u"co_sucurs"_s, code}, {u"nb_sucurs"_s, name}, {u"co_emprsa"_s, u"12"_s},
                    {u"in_aprobc_automt"_s, automatic}});
            };
            return collection({branch(u"1"_s, u"Centro"_s, u"N"_s), branch(u"3"_s, u"Norte"_s, u"N"_s),
                branch(u"7"_s, u"Sur"_s, u"S"_s)});
        }},
    {"account-list.bin", u"/2/onResult", [] { return object({}); },
        [] {
            const auto account = [](const QString& alias, const QString& number) {
                return record<VOCuentaDeposito>(
                    {{u"tx_alias_cta_depost"_s, alias}, {u"co_banco"_s, u"0457"_s}, {u"st_cta_depost"_s, u"A"_s},
                        {u"co_emprsa"_s, u"12"_s}, {u"nu_cta_depost"_s, number}, {u"co_sucurs"_s, u"1"_s}});
            };
            return collection(
                {account(u"Principal"_s, u"04570001100000012345"_s), account(u"Nomina"_s, u"04570001170000067890"_s)});
        }},
    {"header-created.bin", u"/2/onResult", [] { return object({}); },
        [] {
            return object(
                {{u"resultado"_s, object({{u"codigo"_s, 0}, {u"detalle"_s, u""_s}})}, {u"nu_seq_depost"_s, 41}});
        }},
    {"cheque-saved.bin", u"/2/onResult", [] { return object({}); },
        [] {
            return object({{u"resultado"_s, object({{u"codigo"_s, 0}, {u"detalle"_s, u""_s}})}});
        }},
};

// Also serves the plain test below, which has no parameter, so SetUp must not call GetParam.
class ForeignReplyTest : public ::testing::TestWithParam<ForeignReply>
{
protected:
    // Registers the classes for each test anew, because the other test empties the shared
    // registry.
    void SetUp() override
    {
        VOUsuario::_initRemoteClassAlias();
        VOSucursal::_initRemoteClassAlias();
        VOCuentaDeposito::_initRemoteClassAlias();
    }
};

TEST_P(ForeignReplyTest, DecodesIntoTheValuesTheGatewaySent)
{
    const ForeignReply& reply = GetParam();
    const QByteArray bytes = fixture(reply.file);
    ASSERT_FALSE(bytes.isEmpty()) << reply.file;

    // The fatal checks here and below guard what follows them: the packet before its fields are
    // read, and the message count before the first message is taken.
    const auto packet = AmfPacketCodec::decode(bytes);
    ASSERT_TRUE(packet) << packet.error().toStdString();
    EXPECT_EQ(packet->version, 3);
    EXPECT_TRUE(packet->headers.empty());
    ASSERT_EQ(packet->messages.size(), 1u);
    const AmfMessage& message = packet->messages[0];
    EXPECT_EQ(message.targetUri, QString::fromUtf16(reply.target));
    EXPECT_EQ(message.responseUri, u""_s);

    // The message arrives whole, under its alias, with its members in the sender's order.
    const auto raw = message.body.asObject();
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->alias(), QString::fromUtf16(AcknowledgeMessage::Alias));
    QStringList names;
    for (const auto& member : raw->members())
        names << member.first;
    EXPECT_EQ(names.join(u','), u"body,clientId,correlationId,destination,headers,messageId,timestamp,timeToLive"_s);

    const auto ack = AcknowledgeMessage::fromValue(message.body);
    ASSERT_TRUE(ack) << ack.error().toStdString();
    // The headers are wrapped in a value because deepEqual compares two values.
    const Value headers = Value(std::make_shared<ValueObject>(ack->headers));
    EXPECT_TRUE(deepEqual(headers, reply.headers())) << headers.describe().toStdString();
    // Built once and kept, so that the comparison and the failure text use the same value.
    const Value expected = reply.body();
    EXPECT_TRUE(deepEqual(ack->body, expected))
        << "decoded " << ack->body.describe().toStdString() << "\nexpected " << expected.describe().toStdString();
}

// Gives the objects of a body that is either a single object or a collection. Items that are not
// objects become null pointers, keeping positions aligned with the typed records; any other body
// gives an empty list.
std::vector<std::shared_ptr<ValueObject>> objectsOf(const Value& body)
{
    std::vector<std::shared_ptr<ValueObject>> out;
    if (const auto o = body.asObject())
        out.push_back(o);
    if (const auto list = body.asCollection()) {
        for (const Value& item : list->items())
            out.push_back(item.asObject());
    }
    return out;
}

// Typed records drop what their class lacks: read without the classes, each record's members must be
// the class's fields, no more and no fewer.
TEST_F(ForeignReplyTest, RecordsCarryExactlyTheirClassFields)
{
    // These are the files whose bodies hold typed records; the other entries in the table expect
    // null or plain objects.
    for (const char* file : {"signin-refused.bin", "signin-user.bin", "branch-list.bin", "account-list.bin"}) {
        SCOPED_TRACE(file);
        // The pass before cleared the registry, so the classes have to be registered again before
        // the typed decode.
        SetUp();
        const auto typedAck = AcknowledgeMessage::fromValue(AmfPacketCodec::decode(fixture(file))->messages[0].body);
        ASSERT_TRUE(typedAck);
        std::vector<std::shared_ptr<RecordBase>> typed;
        if (const auto r = typedAck->body.asRecord())
            typed.push_back(r);
        if (const auto list = typedAck->body.asCollection()) {
            for (const Value& item : list->items())
                typed.push_back(item.asRecord());
        }

        // From here the same bytes decode without known classes, giving plain objects that keep
        // the alias and the members as sent. The typed records must be collected before this
        // point.
        ClassAliasRegistry::instance().clear();
        const auto untypedAck = AcknowledgeMessage::fromValue(AmfPacketCodec::decode(fixture(file))->messages[0].body);
        ASSERT_TRUE(untypedAck);
        const auto untyped = objectsOf(untypedAck->body);
        // Without this check a body with no records would skip the loop and pass with nothing
        // compared.
        ASSERT_FALSE(typed.empty());
        ASSERT_EQ(untyped.size(), typed.size());
        for (std::size_t i = 0; i < typed.size(); ++i) {
            ASSERT_TRUE(typed[i] && untyped[i]);
            const auto& cls = typed[i]->recordClass();
            EXPECT_EQ(untyped[i]->alias(), cls.alias);
            QStringList fields;
            for (const auto& field : cls.fields)
                fields << field.name;
            QStringList members;
            for (const auto& member : untyped[i]->members())
                members << member.first;
            // Sender and class may order the names differently, so both lists are sorted.
            // Duplicates stay, so a member sent twice still fails.
            fields.sort();
            members.sort();
            EXPECT_EQ(members, fields) << cls.alias.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Interop, ForeignReplyTest, ::testing::ValuesIn(kReplies), [](const ::testing::TestParamInfo<ForeignReply>& info) {
        // GoogleTest allows only letters, digits and underscores in test names, so "ping-ack.bin"
        // is cut at the dot to "ping-ack" and then becomes "pingack".
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        std::erase(name, '-');
        return name;
    });

} // namespace
