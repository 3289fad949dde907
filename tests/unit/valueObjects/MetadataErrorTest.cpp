/*
 * Checks what the metadata of each record class answers when a name is unknown or does not fit the
 * operation. The table pairs an operation and a name with the exact error text; run() turns that
 * pair into a call, and the parameterised test catches the error and confirms that the record
 * stayed silent and unwritten. The plain tests cover the operations that accept any name, the
 * required-field validators, the element class of a collection and a record without fields.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "platform/model/RecordModelError.h"
#include "valueObjects/Array.h"
#include "valueObjects/VOCheques.h"
#include "valueObjects/VOCuentaDeposito.h"
#include "valueObjects/VODeposito.h"
#include "valueObjects/VORelacionCheque.h"
#include "valueObjects/VOSucursal.h"
#include "valueObjects/VOUsuario.h"

using namespace platform::model;
using namespace valueObjects;

namespace {

// Stands for the metadata calls that can refuse a name, so that a table row can pick one as plain
// data. A new enumerator also needs its case in run(); without it nothing is called and the row
// fails with "no error".
enum class Op { Dependants, DependantConstraints, CollectionBase, PropertyType, GetValue, SetValue, IsAvailable };

// One refused call: which record to make, what to ask its metadata, and the text the error must
// carry.
struct ErrorCase
{
    const char* label;
    // A factory and not a record, so each run gets a fresh one. The check for untouched fields
    // relies on that, as it accepts only the starting values.
    std::function<std::shared_ptr<RecordBase>()> create;
    Op op;
    // Need not be unknown to the class: co_banco is a field of the account, yet it is refused as a
    // collection. Matching is exact, so Co_banco is refused as well, and an empty name simply
    // leaves the start of the message blank.
    QString name;
    // The wording depends on the operation. The two dependant calls share "is not a data property
    // of entity", getValue and isAvailable share "does not exist for entity", and getPropertyType
    // leaves out the word "entity".
    QString expected;
};

// Gives GoogleTest the label to print for a failing row, as the struct has no stream output of its
// own.
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.label;
}

// Makes the one call that the row asks for and lets its exception travel to the caller. Results
// are cast to void because only the throw matters here.
void run(EntityMetadata& metadata, Op op, const QString& name)
{
    // There is no default branch, so compilers that check switches over enums can point out a
    // missing operation.
    switch (op) {
    case Op::Dependants:
        static_cast<void>(metadata.getDependants(name));
        break;
    case Op::DependantConstraints:
        static_cast<void>(metadata.getDependantInvalidConstraints(name));
        break;
    case Op::CollectionBase:
        static_cast<void>(metadata.getCollectionBase(name));
        break;
    case Op::PropertyType:
        static_cast<void>(metadata.getPropertyType(name));
        break;
    case Op::GetValue:
        static_cast<void>(metadata.getValue(name));
        break;
    case Op::SetValue:
        // The value matters in one row: the cheque does have relacion, so its name is accepted and
        // the text "x" is what gets refused, with "must be a collection". In the other rows the
        // name already fails.
        metadata.setValue(name, Value(QStringLiteral("x")));
        break;
    case Op::IsAvailable:
        static_cast<void>(metadata.isAvailable(name));
        break;
    }
}

// Keeps the table rows short by turning literals into QString.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// clang-format off
const ErrorCase kErrors[] = {
    {"account_dependants", maker<VOCuentaDeposito>(), Op::Dependants, s("co_usuar"), s("co_usuar is not a data property of entity VOCuentaDeposito")},
    {"account_dependant_constraints", maker<VOCuentaDeposito>(), Op::DependantConstraints, s("co_usuar"), s("co_usuar is not a data property of entity VOCuentaDeposito")},
    {"account_collection_base", maker<VOCuentaDeposito>(), Op::CollectionBase, s("co_banco"), s("co_banco is not a collection property of entity VOCuentaDeposito")},
    {"account_property_type", maker<VOCuentaDeposito>(), Op::PropertyType, s("co_usuar"), s("co_usuar is not a property of VOCuentaDeposito")},
    {"account_get_value", maker<VOCuentaDeposito>(), Op::GetValue, s("co_usuar"), s("co_usuar does not exist for entity VOCuentaDeposito")},
    {"account_set_value", maker<VOCuentaDeposito>(), Op::SetValue, s("co_usuar"), s("co_usuar is not a modifiable property of entity VOCuentaDeposito")},
    {"account_is_available", maker<VOCuentaDeposito>(), Op::IsAvailable, s("co_usuar"), s("co_usuar does not exist for entity VOCuentaDeposito")},
    {"account_case_matters", maker<VOCuentaDeposito>(), Op::PropertyType, s("Co_banco"), s("Co_banco is not a property of VOCuentaDeposito")},
    {"account_empty_name", maker<VOCuentaDeposito>(), Op::PropertyType, QString(), s(" is not a property of VOCuentaDeposito")},
    {"user_property_type", maker<VOUsuario>(), Op::PropertyType, s("nu_cta_depost"), s("nu_cta_depost is not a property of VOUsuario")},
    {"user_dependants", maker<VOUsuario>(), Op::Dependants, s("nu_cta_depost"), s("nu_cta_depost is not a data property of entity VOUsuario")},
    {"user_set_value", maker<VOUsuario>(), Op::SetValue, s("nu_cta_depost"), s("nu_cta_depost is not a modifiable property of entity VOUsuario")},
    {"user_collection_base", maker<VOUsuario>(), Op::CollectionBase, s("resultado"), s("resultado is not a collection property of entity VOUsuario")},
    {"branch_property_type", maker<VOSucursal>(), Op::PropertyType, s("nu_cta_depost"), s("nu_cta_depost is not a property of VOSucursal")},
    {"branch_collection_base", maker<VOSucursal>(), Op::CollectionBase, s("co_sucurs"), s("co_sucurs is not a collection property of entity VOSucursal")},
    {"cheque_get_value", maker<VOCheques>(), Op::GetValue, s("xyz"), s("xyz does not exist for entity VOCheques")},
    {"cheque_is_available", maker<VOCheques>(), Op::IsAvailable, s("xyz"), s("xyz does not exist for entity VOCheques")},
    {"cheque_property_type", maker<VOCheques>(), Op::PropertyType, s("VOCheques"), s("VOCheques is not a property of VOCheques")},
    {"cheque_collection_base", maker<VOCheques>(), Op::CollectionBase, s("co_banco"), s("co_banco is not a collection property of entity VOCheques")},
    {"cheque_numeric_collection_base", maker<VOCheques>(), Op::CollectionBase, s("mo_cheq"), s("mo_cheq is not a collection property of entity VOCheques")},
    {"cheque_dependant_constraints", maker<VOCheques>(), Op::DependantConstraints, s("xyz"), s("xyz is not a data property of entity VOCheques")},
    {"cheque_set_value", maker<VOCheques>(), Op::SetValue, s("xyz"), s("xyz is not a modifiable property of entity VOCheques")},
    {"cheque_relacion_refuses_text", maker<VOCheques>(), Op::SetValue, s("relacion"), s("value of relacion must be a collection")},
    {"relation_property_type", maker<VORelacionCheque>(), Op::PropertyType, s("resultado"), s("resultado is not a property of VORelacionCheque")},
    {"relation_get_value", maker<VORelacionCheque>(), Op::GetValue, s("resultado"), s("resultado does not exist for entity VORelacionCheque")},
    {"relation_collection_base", maker<VORelacionCheque>(), Op::CollectionBase, s("co_client_relacn"), s("co_client_relacn is not a collection property of entity VORelacionCheque")},
    {"relation_set_value", maker<VORelacionCheque>(), Op::SetValue, s("xyz"), s("xyz is not a modifiable property of entity VORelacionCheque")},
    {"relation_dependants", maker<VORelacionCheque>(), Op::Dependants, s("xyz"), s("xyz is not a data property of entity VORelacionCheque")},
    {"header_property_type", maker<VODeposito>(), Op::PropertyType, s("relacion"), s("relacion is not a property of VODeposito")},
    {"header_get_value", maker<VODeposito>(), Op::GetValue, s("relacion"), s("relacion does not exist for entity VODeposito")},
    {"header_collection_base", maker<VODeposito>(), Op::CollectionBase, s("nu_seq_depost"), s("nu_seq_depost is not a collection property of entity VODeposito")},
    {"header_dependant_constraints", maker<VODeposito>(), Op::DependantConstraints, s("relacion"), s("relacion is not a data property of entity VODeposito")},
    {"header_set_value", maker<VODeposito>(), Op::SetValue, s("relacion"), s("relacion is not a modifiable property of entity VODeposito")},
    {"array_get_value", maker<Array>(), Op::GetValue, s("resultado"), s("resultado does not exist for entity Array")},
    {"array_set_value", maker<Array>(), Op::SetValue, s("resultado"), s("resultado is not a modifiable property of entity Array")},
    {"array_property_type", maker<Array>(), Op::PropertyType, s("length"), s("length is not a property of Array")},
    {"array_dependants", maker<Array>(), Op::Dependants, QString(), s(" is not a data property of entity Array")},
    {"array_dependant_constraints", maker<Array>(), Op::DependantConstraints, s("x"), s("x is not a data property of entity Array")},
    {"array_collection_base", maker<Array>(), Op::CollectionBase, s("relacion"), s("relacion is not a collection property of entity Array")},
    {"array_is_available", maker<Array>(), Op::IsAvailable, s("resultado"), s("resultado does not exist for entity Array")},
};
// clang-format on

class MetadataErrorTest : public ::testing::TestWithParam<ErrorCase>
{ };

// For account_dependants, the record is a VOCuentaDeposito, run() asks for the dependants of
// co_usuar, and the error must read "co_usuar is not a data property of entity VOCuentaDeposito".
// An exception of another type is not caught here and fails the test.
TEST_P(MetadataErrorTest, FailsWithItsExactTextAndChangesNothing)
{
    const ErrorCase& c = GetParam();
    const auto record = c.create();
    EventLog log(*record);
    try {
        run(*record->metadata(), c.op, c.name);
        // Reached only when run() returned normally; FAIL() leaves the test at once, so the checks
        // after the catch block are skipped.
        FAIL() << "no error";
    } catch (const RecordModelError& error) {
        EXPECT_EQ(error.message(), c.expected);
        // Code that catches only std::exception sees what(), so it has to carry the same text as
        // message().
        EXPECT_EQ(QString::fromStdString(error.what()), c.expected);
    }
    EXPECT_TRUE(log.events().empty());
    for (std::size_t i = 0; i < record->recordClass().fields.size(); ++i) {
        // A fresh field is null, or 0 when it is numeric, so anything else would mean that a
        // refused write got through. For Array the loop has no fields to visit.
        const Value& v = record->fieldValue(i);
        EXPECT_TRUE(v.isNull() || (v.isNumber() && v.toNumber() == 0.0));
    }
}

// The label becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Names, MetadataErrorTest, ::testing::ValuesIn(kErrors),
    [](const auto& info) { return std::string(info.param.label); });

// These lookups give a neutral answer where the calls in the table above throw: nullopt, 0 or
// nullptr, whether the name is a real collection, unknown or empty.
TEST(MetadataTest, OperationsThatTakeAnyNameNeverFail)
{
    auto cheque = VOCheques::create();
    EntityMetadata& metadata = cheque->_model();
    for (const QString& name : {QStringLiteral("relacion"), QStringLiteral("xyz"), QString()}) {
        EXPECT_EQ(metadata.getMappedByProperty(name), std::nullopt);
        EXPECT_EQ(metadata.getPropertyLength(name), 0);
        EXPECT_EQ(metadata.getStyle(name), nullptr);
    }
    cheque->set_relacion(Value::list({Value(VORelacionCheque::create())}));
    // The length is not an element count: it stays 0 although relacion now holds one record.
    EXPECT_EQ(metadata.getPropertyLength(u"relacion"), 0);
    EXPECT_TRUE(metadata.isAvailable(u"relacion"));
    EXPECT_TRUE(metadata.isAvailable(u"mo_cheq"));
    EXPECT_NE(metadata.propertyValidator(VOCheques::Fields::relacion), nullptr);
    EXPECT_EQ(metadata.propertyValidator(VOCheques::Fields::mo_cheq), nullptr) << "numeric fields have no validator";
    // Compares addresses, not contents: a numeric and a text field share one style object.
    EXPECT_EQ(
        &metadata.propertyStyle(VOCheques::Fields::mo_cheq), &metadata.propertyStyle(VOCheques::Fields::co_banco));
}

TEST(MetadataTest, ValidatorsCarryTheirRequiredMessage)
{
    auto account = VOCuentaDeposito::create();
    const Validator* validator = account->_model().propertyValidator(VOCuentaDeposito::Fields::co_banco);
    // Stops the test here if there is no validator, since the lines below dereference it.
    ASSERT_NE(validator, nullptr);
    EXPECT_TRUE(validator->required());
    EXPECT_EQ(validator->requiredFieldMessage(), QStringLiteral("co_banco is required"));
}

// The element class comes back with the valueObjects prefix, unlike the bare alias
// VORelacionCheque that the registry uses. Unset fields differ by kind: co_banco reads as null,
// mo_cheq as 0.
TEST(MetadataTest, ChequeMetadataNamesTheRelationElementClass)
{
    auto cheque = VOCheques::create();
    EntityMetadata& metadata = cheque->_model();
    EXPECT_EQ(metadata.getCollectionBase(u"relacion"), QStringLiteral("valueObjects.VORelacionCheque"));
    EXPECT_EQ(texts(metadata.getCollectionProperties()), QStringList {QStringLiteral("relacion")});
    EXPECT_EQ(metadata.getPropertyType(u"mo_cheq"), QStringLiteral("Number"));
    EXPECT_TRUE(metadata.getValue(u"co_banco").isNull());
    EXPECT_EQ(metadata.getValue(u"mo_cheq").toNumber(), 0.0);
    // A second record leaves the first construction's tables in place.
    auto second = VOCheques::create();
    EXPECT_EQ(second->_model().getDependants(u"co_banco"), metadata.getDependants(u"co_banco"));
    EXPECT_EQ(second->_model().getCollectionBase(u"relacion"), QStringLiteral("valueObjects.VORelacionCheque"));
}

// With no fields there is nothing to check, so the record counts as valid, and its message and
// constraint lists are present but empty. isValid() is asked again after those reads to show that
// they do not disturb the result.
TEST(MetadataTest, FieldLessRecordIsValidAndSilent)
{
    auto array = Array::create();
    EventLog log(*array);
    EntityMetadata& metadata = array->_model();
    EXPECT_EQ(metadata.getEntityName(), QStringLiteral("Array"));
    EXPECT_TRUE(metadata.isValid());
    EXPECT_TRUE(metadata.validationFailureMessages()->empty());
    EXPECT_TRUE(metadata.invalidConstraints()->empty());
    EXPECT_TRUE(metadata.isValid());
    EXPECT_FALSE(metadata.getAvailableProperties().hasNext());
    // Unlike getPropertyType() or getValue(), this call does not throw on a name the record lacks;
    // it answers with the same value as getSourceProperties().
    EXPECT_EQ(metadata.getPropertyValidationFailureMessages(u"resultado"), metadata.getSourceProperties());
    EXPECT_EQ(metadata.getPropertyValidationFailureMessages(u""), metadata.getSourceProperties());
    EXPECT_TRUE(log.events().empty());
    EXPECT_TRUE(array->watchers().empty());
}

} // namespace
