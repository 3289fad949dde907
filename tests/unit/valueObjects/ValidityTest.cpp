/*
 * Pins down when validity is computed and which events it raises. Nothing is computed until
 * validity or messages are first read; from then on, a field change that alters a computed result
 * is announced in a fixed order, from the field's own event to the record's. A field counts as
 * missing when it is null, so empty text is a value, and numeric fields take no part. Most tests
 * therefore build a record, choose whether to read it first, attach an EventLog and compare the
 * event names.
 */
#include <memory>

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "valueObjects/VOCuentaDeposito.h"
#include "valueObjects/VODeposito.h"
#include "valueObjects/VORelacionCheque.h"
#include "valueObjects/VOSucursal.h"
#include "valueObjects/VOUsuario.h"

using namespace platform::model;
using namespace valueObjects;

namespace {

// Stands for any text that is not null; its content plays no part in the checks.
const QString kText = QStringLiteral("x");

// Builds the expected messages from the record class itself, in field order and without the
// numeric fields. It never reads validity, so calling it computes nothing on the record.
QStringList requiredMessagesOf(const RecordBase& record)
{
    QStringList out;
    for (const FieldSpec& field : record.recordClass().fields) {
        if (field.kind != FieldKind::Number)
            out << field.name + QStringLiteral(" is required");
    }
    return out;
}

// A deposit account whose seven fields hold values (the empty text counts as one).
std::shared_ptr<VOCuentaDeposito> filledAccount()
{
    auto account = VOCuentaDeposito::create();
    // Empty text on purpose: the account must still come out as valid.
    account->set_tx_alias_cta_depost(QString());
    account->set_co_banco(QStringLiteral("0457"));
    account->set_st_cta_depost(kText);
    account->set_co_emprsa(kText);
    account->set_nu_cta_depost(kText);
    account->set_resultado(Value::object());
    account->set_co_sucurs(kText);
    return account;
}

// No validity has been read, so 24 writes give 24 events, all from the record itself. The text is
// written to resultado as well, although its declared type is Object.
TEST(ValidityTest, FillingARecordComputesNothing)
{
    auto user = VOUsuario::create();
    EventLog log(*user);
    for (std::size_t i = 0; i < user->recordClass().fields.size(); ++i)
        (void)user->writeField(i, Value(kText));
    QStringList fieldNames;
    for (const FieldSpec& field : user->recordClass().fields)
        fieldNames << field.name;
    EXPECT_EQ(log.names(), fieldNames) << "only the record's own field changes";
}

// The first read raises 25 events: one message list for each of the 24 fields, then the list of
// the record. Fields and record are invalid before and after, so no validity flag changes.
TEST(ValidityTest, FirstMessageReadOfANewUserComputesEveryFieldInOrder)
{
    auto user = VOUsuario::create();
    EventLog log(*user);
    EntityMetadata& metadata = user->_model();

    const QStringList messages = texts(metadata.validationFailureMessages());
    ASSERT_EQ(messages.size(), 24);
    EXPECT_EQ(messages.front(), QStringLiteral("st_usuar is required"));
    EXPECT_EQ(messages.back(), QStringLiteral("nb_rol is required"));
    EXPECT_EQ(messages, requiredMessagesOf(*user));

    QStringList expected;
    for (const FieldSpec& field : user->recordClass().fields)
        expected << field.name + QStringLiteral("ValidationFailureMessages");
    expected << QStringLiteral("validationFailureMessages");
    EXPECT_EQ(log.names(), expected) << "no IsValid and no isValid event";
    for (const auto& e : log.events())
        EXPECT_EQ(e.source, &metadata);
    EXPECT_TRUE(log.events().front().oldValue.isNull()) << "a field's first list replaces none";

    log.clear();
    // The stored result answers this read, so the cleared log must stay empty.
    EXPECT_FALSE(metadata.isValid());
    EXPECT_TRUE(log.events().empty()) << "a later read computes nothing";
}

TEST(ValidityTest, NewRecordsListTheirMessagesInFieldOrder)
{
    auto account = VOCuentaDeposito::create();
    EXPECT_EQ(texts(account->_model().validationFailureMessages()),
        (QStringList {QStringLiteral("tx_alias_cta_depost is required"), QStringLiteral("co_banco is required"),
            QStringLiteral("st_cta_depost is required"), QStringLiteral("co_emprsa is required"),
            QStringLiteral("nu_cta_depost is required"), QStringLiteral("resultado is required"),
            QStringLiteral("co_sucurs is required")}));

    auto branch = VOSucursal::create();
    for (std::size_t i = 0; i < branch->recordClass().fields.size(); ++i)
        (void)branch->writeField(i, Value(kText));
    // All fields were filled first, so clearing this one leaves a single message and shows that
    // the others accepted their values.
    branch->set_in_aprobc_automt(std::nullopt);
    EXPECT_EQ(texts(branch->_model().validationFailureMessages()),
        QStringList {QStringLiteral("in_aprobc_automt is required")});
}

// Each of the seven fields announces its flag and then its list, 14 events in all. The record
// itself stays silent, although it reads as valid.
TEST(ValidityTest, AFilledRecordIsValidAtItsFirstReadWithoutARecordEvent)
{
    auto account = filledAccount();
    EventLog log(*account);
    EXPECT_TRUE(account->_model().isValid());
    QStringList expected;
    for (const FieldSpec& field : account->recordClass().fields)
        expected << field.name + QStringLiteral("IsValid") << field.name + QStringLiteral("ValidationFailureMessages");
    EXPECT_EQ(log.names(), expected);
    EXPECT_TRUE(account->_model().validationFailureMessages()->empty());
}

// Starts from a computed valid record, so one cleared field flips everything once. The five events
// run from the field's value through its flag and messages to the record's messages and flag.
TEST(ValidityTest, AChangeOfAComputedRecordAnnouncesItsEffectsInOrder)
{
    auto account = filledAccount();
    EntityMetadata& metadata = account->_model();
    ASSERT_TRUE(metadata.isValid());
    EventLog log(*account);

    account->set_co_banco(std::nullopt);
    EXPECT_EQ(log.names(),
        (QStringList {QStringLiteral("co_banco"), QStringLiteral("co_bancoIsValid"),
            QStringLiteral("co_bancoValidationFailureMessages"), QStringLiteral("validationFailureMessages"),
            QStringLiteral("isValid")}));
    const auto& e = log.events();
    // The first event comes from the record, the second from its metadata object; the log listens
    // to both.
    EXPECT_EQ(e[0].source, account.get());
    EXPECT_EQ(e[1].source, &metadata);
    EXPECT_TRUE(e[1].oldValue.toBool());
    EXPECT_FALSE(e[1].newValue.toBool());
    EXPECT_EQ(e[2].oldValue.asList(), metadata.getSourceProperties()) << "a valid field holds the shared empty list";
    EXPECT_EQ(texts(e[2].newValue.asList()), QStringList {QStringLiteral("co_banco is required")});
    EXPECT_TRUE(e[3].oldValue.asList()->empty());
    EXPECT_EQ(texts(e[3].newValue.asList()), QStringList {QStringLiteral("co_banco is required")});
    EXPECT_TRUE(e[4].oldValue.toBool());
    EXPECT_FALSE(e[4].newValue.toBool());
    EXPECT_FALSE(metadata.isValid());

    // Setting the value again undoes the change with the same five names in the same order, and
    // the field goes back to the shared empty list.
    log.clear();
    account->set_co_banco(QStringLiteral("0457"));
    ASSERT_EQ(log.names(),
        (QStringList {QStringLiteral("co_banco"), QStringLiteral("co_bancoIsValid"),
            QStringLiteral("co_bancoValidationFailureMessages"), QStringLiteral("validationFailureMessages"),
            QStringLiteral("isValid")}));
    EXPECT_TRUE(log.events()[4].newValue.toBool());
    EXPECT_EQ(log.events()[2].newValue.asList(), metadata.getSourceProperties());
    EXPECT_TRUE(metadata.isValid());
}

// Both new values differ from the one before, so both are announced, but neither is null. The
// field's flag and messages stay as they are, and nothing follows from the metadata.
TEST(ValidityTest, AChangeThatKeepsAFieldValidAnnouncesOnlyTheField)
{
    auto account = filledAccount();
    ASSERT_TRUE(account->_model().isValid());
    EventLog log(*account);
    account->set_co_banco(QStringLiteral("0381"));
    account->set_co_banco(QString());
    EXPECT_EQ(log.names(), (QStringList {QStringLiteral("co_banco"), QStringLiteral("co_banco")}));
}

TEST(ValidityTest, AComputedFieldOfAnUncomputedRecordAnnouncesOnlyFieldEvents)
{
    auto account = VOCuentaDeposito::create();
    EntityMetadata& metadata = account->_model();
    // This reads one field and leaves the record as a whole uncomputed. The later change can thus
    // announce the field's results but none for the record, whose first read then finds 7 - 1 = 6
    // messages.
    EXPECT_FALSE(metadata.propertyIsValid(VOCuentaDeposito::Fields::co_banco));
    EventLog log(*account);
    account->set_co_banco(QStringLiteral("0457"));
    EXPECT_EQ(log.names(),
        (QStringList {QStringLiteral("co_banco"), QStringLiteral("co_bancoIsValid"),
            QStringLiteral("co_bancoValidationFailureMessages")}));
    // The record takes the field's stored result when it is first computed.
    EXPECT_EQ(metadata.validationFailureMessages()->size(), 6U);
}

TEST(ValidityTest, MessagesByNameComputeOnlyThatField)
{
    auto account = VOCuentaDeposito::create();
    EntityMetadata& metadata = account->_model();
    EventLog log(*account);
    // The field is missing before and after the computation, so its list is announced but not its
    // flag.
    EXPECT_EQ(texts(metadata.getPropertyValidationFailureMessages(u"co_banco")),
        QStringList {QStringLiteral("co_banco is required")});
    EXPECT_EQ(log.names(), QStringList {QStringLiteral("co_bancoValidationFailureMessages")});

    log.clear();
    const auto& empty = metadata.getSourceProperties();
    // An empty name, a field that this kind does not have and a name in different case all give
    // the shared empty list. None of them computes anything or raises an event, so names must
    // match exactly.
    EXPECT_EQ(metadata.getPropertyValidationFailureMessages(u""), empty);
    EXPECT_EQ(metadata.getPropertyValidationFailureMessages(u"co_usuar"), empty);
    EXPECT_EQ(metadata.getPropertyValidationFailureMessages(u"Co_banco"), empty);
    EXPECT_EQ(metadata.getDependantInvalidConstraints(u"co_banco"), empty);
    EXPECT_TRUE(log.events().empty());
}

// Compared by identity: setting a field and clearing it again must neither replace the constraint
// list nor announce one.
TEST(ValidityTest, InvalidConstraintsStayTheListTheRecordWasMadeWith)
{
    auto account = VOCuentaDeposito::create();
    EntityMetadata& metadata = account->_model();
    EventLog log(*account);
    const auto constraints = metadata.invalidConstraints();
    EXPECT_TRUE(constraints->empty());
    account->set_co_banco(QStringLiteral("0457"));
    account->set_co_banco(std::nullopt);
    EXPECT_EQ(metadata.invalidConstraints(), constraints);
    EXPECT_EQ(log.count(QStringLiteral("invalidConstraints")), 0);
}

// The reference list is taken from the first record and compared with the fields of both, which
// shows that the sharing reaches across records.
TEST(ValidityTest, ValidFieldsOfEveryRecordOfAKindShareOneEmptyList)
{
    auto a = filledAccount();
    auto b = filledAccount();
    const auto& empty = a->_model().getSourceProperties();
    for (std::size_t i = 0; i < a->recordClass().fields.size(); ++i) {
        EXPECT_EQ(a->_model().propertyValidationFailureMessages(i), empty);
        EXPECT_EQ(b->_model().propertyValidationFailureMessages(i), empty);
    }
}

// The listener asks for the very list being announced. The result must be stored before the event
// goes out, otherwise the nested read would not find it.
TEST(ValidityTest, AListenerReadingDuringTheFirstComputationFindsItConsistent)
{
    auto account = VOCuentaDeposito::create();
    EntityMetadata& metadata = account->_model();
    int nested = 0;
    metadata.changes().subscribe([&](const PropertyChangeEvent& e) {
        if (e.property == QStringLiteral("co_bancoValidationFailureMessages")) {
            ++nested;
            EXPECT_EQ(texts(metadata.propertyValidationFailureMessages(VOCuentaDeposito::Fields::co_banco)),
                QStringList {QStringLiteral("co_banco is required")});
        }
    });
    EXPECT_FALSE(metadata.isValid());
    // Exactly one call shows that the nested read did not raise the same event again, and the full
    // seven messages show that it did not disturb the outer computation.
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(metadata.validationFailureMessages()->size(), 7U);
}

// The messages are read before the log is attached, so the record is already computed. The missing
// texts go from 3 to 2 to 1 without touching the record's flag, and the third one, though empty,
// flips it.
TEST(ValidityTest, RelationRecordTurnsValidOnceWhenItsThirdTextIsSet)
{
    auto relation = VORelacionCheque::create();
    EntityMetadata& metadata = relation->_model();
    EXPECT_EQ(texts(metadata.validationFailureMessages()),
        (QStringList {QStringLiteral("co_client_relacn is required"), QStringLiteral("tx_factura_relacn is required"),
            QStringLiteral("nu_consct_relacn is required")}));
    EventLog log(*relation);
    relation->set_co_client_relacn(kText);
    relation->set_tx_factura_relacn(kText);
    EXPECT_EQ(log.count(QStringLiteral("isValid")), 0);
    relation->set_nu_consct_relacn(QString());
    EXPECT_EQ(log.count(QStringLiteral("isValid")), 1);
    EXPECT_TRUE(metadata.isValid());

    log.clear();
    // Each number announces its own field and nothing more, as it changes no computed result.
    relation->set_mo_monto_relacn(15.0);
    relation->set_nu_seq_cheq(3.0);
    EXPECT_EQ(log.names(), (QStringList {QStringLiteral("mo_monto_relacn"), QStringLiteral("nu_seq_cheq")}))
        << "numeric fields take no part in validity";
}

TEST(ValidityTest, HeaderFilledLikeTheCaptureScreenMissesThreeValues)
{
    auto header = VODeposito::create();
    EXPECT_EQ(texts(header->_model().validationFailureMessages()), requiredMessagesOf(*header));

    // A fresh record replaces the first one, whose validity was already read.
    header = VODeposito::create();
    header->set_nu_matriz_carga(kText);
    header->set_mo_chequs(150.5);
    header->set_co_usuar(kText);
    header->set_ca_chequs(1);
    header->set_nu_cta_depost(kText);
    header->set_nu_matriz_transm(QStringLiteral("mov"));
    header->set_co_sucurs(kText);
    header->set_fe_regist_usuar(kText);
    header->set_co_banco(QStringLiteral("0457"));
    header->set_nu_matriz_relacn(QString());
    header->set_co_emprsa(kText);
    // Eleven of the 15 fields are set, two of them numeric, so nine of the twelve validated fields
    // have values and three are missing. The unset nu_seq_depost is numeric and gives no message.
    EXPECT_EQ(texts(header->_model().validationFailureMessages()),
        (QStringList {QStringLiteral("fe_carga_depost is required"), QStringLiteral("resultado is required"),
            QStringLiteral("fe_autorz_depost is required")}));
}

} // namespace
