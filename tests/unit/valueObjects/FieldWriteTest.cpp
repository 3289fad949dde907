/*
 * Pins down when a write to a text or untyped field counts as a change. A log attached after the
 * set-up writes collects the change events, and each test compares them with the values read back
 * from the record. The table drives writeField() by field index; the other tests reach fields
 * through typed accessors and through setValue() by name, under the same rule. Two tests cover the
 * changed-object list, which gains an entry per call and whose entries own the record.
 */
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "valueObjects/VOCuentaDeposito.h"
#include "valueObjects/VOSucursal.h"
#include "valueObjects/VOUsuario.h"

using namespace platform::model;
using namespace valueObjects;

namespace {

using F = VOSucursal::Fields;

// One row of the table: the field is brought to `before`, then `write` is observed. `announced`
// asks for exactly one event when true and for none when false.
struct WriteCase
{
    const char* name;
    std::size_t field;
    Value before; // written first, unobserved
    Value write;
    bool announced;
};

// GoogleTest picks this overload up by argument-dependent lookup, so a failing row shows its name
// instead of a dump of the struct's bytes.
void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

// Objects and lists are compared by identity, so the "same" rows need one value used on both
// sides, while two separate Value::object() calls count as a change. These constants must stay
// above kWrites: initialisation within a file follows the order of definition, and the table
// copies them.
const Value sharedObject = Value::object();
const Value sharedList = Value::list({Value(1)});
const double nan = std::numeric_limits<double>::quiet_NaN();

// clang-format off
const WriteCase kWrites[] = {
    {"text_same_text", F::in_aprobc_automt, Value(QStringLiteral("S")), Value(QStringLiteral("S")), false},
    {"text_null_over_null", F::in_aprobc_automt, Value::null(), Value::null(), false},
    {"text_empty_over_null", F::in_aprobc_automt, Value::null(), Value(QString()), true},
    {"text_null_over_empty", F::in_aprobc_automt, Value(QString()), Value::null(), true},
    {"text_empty_over_text", F::in_aprobc_automt, Value(QStringLiteral("S")), Value(QString()), true},
    {"text_other_case", F::in_aprobc_automt, Value(QStringLiteral("S")), Value(QStringLiteral("s")), true},
    {"text_undefined_counts_as_null", F::in_aprobc_automt, Value::null(), Value(), false},
    {"text_number_counts_as_null", F::in_aprobc_automt, Value::null(), Value(5), false},
    {"untyped_same_object", F::resultado, sharedObject, sharedObject, false},
    {"untyped_equal_object", F::resultado, Value::object(), Value::object(), true},
    {"untyped_same_list", F::resultado, sharedList, sharedList, false},
    {"untyped_equal_list", F::resultado, Value::list({Value(1)}), Value::list({Value(1)}), true},
    {"untyped_number_over_text", F::resultado, Value(QStringLiteral("1")), Value(1), true},
    {"untyped_text_over_number", F::resultado, Value(1), Value(QStringLiteral("1")), true},
    {"untyped_same_number", F::resultado, Value(1), Value(1.0), false},
    {"untyped_nan_over_nan", F::resultado, Value(nan), Value(nan), true},
    {"untyped_same_bool", F::resultado, Value(true), Value(true), false},
    {"untyped_null_over_null", F::resultado, Value::null(), Value::null(), false},
    {"untyped_empty_text_over_null", F::resultado, Value::null(), Value(QString()), true},
};
// clang-format on

class IdentityRuleTest : public ::testing::TestWithParam<WriteCase>
{ };

// A write that changes nothing still succeeds. In text_number_counts_as_null the 5 becomes null in
// the text field, matches the null already there, and gives ok() with no event.
TEST_P(IdentityRuleTest, AnnouncesOnlyARealChange)
{
    const WriteCase& c = GetParam();
    auto branch = VOSucursal::create();
    (void)branch->writeField(c.field, c.before);
    // Held as a copy so that the write below cannot alter it, and read from the field so that it
    // is what the record really stored.
    const Value before = branch->fieldValue(c.field);
    EventLog log(*branch);

    EXPECT_TRUE(branch->writeField(c.field, c.write).ok());

    ASSERT_EQ(log.events().size(), c.announced ? 1U : 0U);
    if (c.announced) {
        const PropertyChangeEvent& e = log.events().front();
        EXPECT_EQ(e.kind, PropertyChangeEvent::Kind::Update);
        EXPECT_EQ(e.source, branch.get());
        EXPECT_EQ(e.property, branch->recordClass().fields[c.field].name);
        // NaN is unequal even to itself, so the NaN row cannot pass on sameness; there, a NaN on
        // each side is enough.
        EXPECT_TRUE(Value::same(e.oldValue, before) || (e.oldValue.isNumber() && std::isnan(e.oldValue.toNumber())));
        EXPECT_TRUE(Value::same(e.newValue, branch->fieldValue(c.field))
            || (e.newValue.isNumber() && std::isnan(e.newValue.toNumber())));
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, IdentityRuleTest, ::testing::ValuesIn(kWrites),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FieldWriteTest, TypedAccessorsStoreAndAnnounce)
{
    auto account = VOCuentaDeposito::create();
    // An unwritten text field reads as nullopt, which keeps null apart from empty text.
    EXPECT_EQ(account->nu_cta_depost(), std::nullopt);
    EventLog log(*account);

    account->set_nu_cta_depost(QStringLiteral("04570001020000000001"));
    account->set_nu_cta_depost(QStringLiteral("04570001020000000001"));
    account->set_nu_cta_depost(QStringLiteral("04570001020000000002"));

    EXPECT_EQ(account->nu_cta_depost(), QStringLiteral("04570001020000000002"));
    ASSERT_EQ(log.events().size(), 2U);
    EXPECT_TRUE(log.events()[0].oldValue.isNull());
    EXPECT_EQ(log.events()[0].newValue.toText(), QStringLiteral("04570001020000000001"));
    // The old value of the second change is the new value of the first.
    EXPECT_EQ(log.events()[1].oldValue.toText(), QStringLiteral("04570001020000000001"));
    EXPECT_EQ(log.events()[1].newValue.toText(), QStringLiteral("04570001020000000002"));

    const Value status = Value::object();
    account->set_resultado(status);
    EXPECT_TRUE(Value::same(account->resultado(), status));
}

// Works only if the value is stored before it is announced. Writing "1" announces null as old; the
// listener then finds "1" and writes "2" from inside that call, which announces "1" as old. On
// this nested run the field holds "2", so the recursion ends.
TEST(FieldWriteTest, AListenerThatWritesTheFieldAgainSeesTheStoredValueAsOld)
{
    auto branch = VOSucursal::create();
    std::vector<QString> olds;
    branch->changes().subscribe([&](const PropertyChangeEvent& e) {
        olds.push_back(e.oldValue.isNull() ? QStringLiteral("<null>") : e.oldValue.toText());
        if (branch->co_sucurs() == QStringLiteral("1"))
            branch->set_co_sucurs(QStringLiteral("2"));
    });
    branch->set_co_sucurs(QStringLiteral("1"));
    EXPECT_EQ(branch->co_sucurs(), QStringLiteral("2"));
    EXPECT_EQ(olds, (std::vector<QString> {QStringLiteral("<null>"), QStringLiteral("1")}));
}

// Reading the list has a side effect: each call adds the record again, so the third call returns
// three entries. After clearing, the next call adds one, hence a size of 1 and not 0.
TEST(FieldWriteTest, ChangedObjectListHoldsTheRecordOncePerCall)
{
    auto user = VOUsuario::create();
    EventLog log(*user);
    (void)user->getChangedObjects();
    (void)user->getChangedObjects();
    const ValueList list = user->getChangedObjects();
    ASSERT_EQ(list.size(), 3U);
    for (const Value& entry : list)
        EXPECT_EQ(entry.asRecord().get(), user.get());

    user->clearChangedObjects();
    EXPECT_EQ(user->getChangedObjects().size(), 1U);

    user->clearAssociations();
    EXPECT_TRUE(log.events().empty());
}

// An entry is a real owner: it keeps the record alive after its other owners let go, and the record
// never keeps itself alive through its list.
TEST(FieldWriteTest, ChangedObjectEntriesOutliveTheirRecordsOtherOwners)
{
    auto user = VOUsuario::create();
    user->set_co_usuar(QStringLiteral("jperez"));
    const std::weak_ptr<VOUsuario> watch = user;
    // This copy becomes the sole owner after user.reset(); the further call below puts another
    // entry in the record's own list, which must not count as an owner.
    Value kept = user->getChangedObjects().front();
    (void)user->getChangedObjects();
    user.reset();
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(kept.asRecordOf<VOUsuario>()->co_usuar(), QStringLiteral("jperez"));
    kept = Value();
    EXPECT_TRUE(watch.expired()) << "the record keeps itself alive";
}

// The name-based path keeps the change rule: repeating "0457" is silent, and "0381" gives one
// event.
TEST(FieldWriteTest, SetValueGoesThroughTheSetter)
{
    auto account = VOCuentaDeposito::create();
    account->set_co_banco(QStringLiteral("0457"));
    EventLog log(*account);
    EntityMetadata& metadata = account->_model();

    metadata.setValue(u"co_banco", Value(QStringLiteral("0457")));
    EXPECT_TRUE(log.events().empty());
    metadata.setValue(u"co_banco", Value(QStringLiteral("0381")));
    ASSERT_EQ(log.names(), QStringList {QStringLiteral("co_banco")});
    EXPECT_EQ(log.events()[0].oldValue.toText(), QStringLiteral("0457"));
    EXPECT_EQ(metadata.getValue(u"co_banco").toText(), QStringLiteral("0381"));
    EXPECT_TRUE(metadata.getValue(u"nu_cta_depost").isNull());
}

} // namespace
