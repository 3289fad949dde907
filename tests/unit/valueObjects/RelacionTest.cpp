/*
 * Exercises the collection field relacion of VOCheques: which values it takes, how a plain list is
 * turned into an observable one, and how later changes inside a list affect validity. The tests
 * attach an EventLog after the setup they don't want to see, then compare the exact events.
 * Whether validity was read beforehand decides what a change announces, so the order of reading,
 * attaching the log and setting is part of each test. The last tests cover a list that outlives
 * its record and a field whose validity was not yet computed.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "platform/model/ObservableList.h"
#include "platform/model/RecordModelError.h"
#include "valueObjects/VOCheques.h"
#include "valueObjects/VORelacionCheque.h"

using namespace platform::model;
using namespace valueObjects;

namespace {

using F = VOCheques::Fields;

// The value is held as a function, so it is built inside the running test rather than at program
// start, and anew for each of the two write paths tried.
struct RefusedCase
{
    const char* name;
    std::function<Value()> value;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

// Empty text is still a text value and is refused, unlike a null value, which the field accepts.
const RefusedCase kRefused[] = {
    {"text", [] { return Value(QStringLiteral("lista")); }},
    {"empty_text", [] { return Value(QString()); }},
    {"number", [] { return Value(3); }},
    {"boolean", [] { return Value(true); }},
    {"record", [] { return Value(VORelacionCheque::create()); }},
    {"key_value_object", [] { return Value::object(); }},
    {"bytes", [] { return Value::bytes("ab"); }},
};

class RelacionRefusesTest : public ::testing::TestWithParam<RefusedCase>
{ };

// Both write paths are tried, the throwing setter and writeField, and after each the list set at
// the start must still be held.
TEST_P(RelacionRefusesTest, WhatIsNoListFailsAndChangesNothing)
{
    auto cheque = VOCheques::create();
    const auto held = ObservableList::create();
    cheque->set_relacion(Value(held));
    // This read computes the field before the log is attached, so a wrongly accepted value could
    // also show up as validity events.
    EXPECT_TRUE(cheque->_model().propertyIsValid(F::relacion));
    EventLog log(*cheque);

    // Caught by hand instead of with a throw assertion, so that the message can be checked too.
    // FAIL ends the test if nothing is thrown.
    try {
        cheque->set_relacion(GetParam().value());
        FAIL() << "accepted";
    } catch (const RecordModelError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("value of relacion must be a collection"));
    }
    EXPECT_EQ(cheque->relacion(), held);
    EXPECT_TRUE(log.events().empty());
    // The codec's path answers the same error instead of throwing.
    EXPECT_EQ(cheque->writeField(F::relacion, GetParam().value()).error(),
        QStringLiteral("value of relacion must be a collection"));
    EXPECT_EQ(cheque->relacion(), held);
}

INSTANTIATE_TEST_SUITE_P(Values, RelacionRefusesTest, ::testing::ValuesIn(kRefused),
    [](const auto& info) { return std::string(info.param.name); });

// Validity is not read until the last line, so each real change adds exactly one event: the
// observable list gives 1, the two plain assignments make it 3, and the first null makes it 4.
TEST(RelacionTest, AcceptsAnObservableListAPlainListOrNull)
{
    auto cheque = VOCheques::create();
    EventLog log(*cheque);

    const auto observable = ObservableList::create();
    cheque->set_relacion(Value(observable));
    EXPECT_EQ(cheque->relacion(), observable);
    cheque->set_relacion(Value(observable));
    EXPECT_EQ(log.events().size(), 1U) << "the list already held announces nothing";

    const Value plain = Value::list({Value(VORelacionCheque::create())});
    cheque->set_relacion(plain);
    const auto first = cheque->relacion();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 1U);
    // Wrapping a plain list keeps its items: the new observable list holds the same record, not a
    // copy.
    EXPECT_TRUE(Value::same(first->at(0), plain.asList()->at(0)));
    cheque->set_relacion(plain);
    const auto second = cheque->relacion();
    EXPECT_NE(first, second) << "the same plain list again is a new observable list";
    ASSERT_EQ(log.events().size(), 3U);
    EXPECT_EQ(log.events()[2].oldValue.asCollection(), first);
    EXPECT_EQ(log.events()[2].newValue.asCollection(), second);

    // Null written again, as nullptr or as an empty Value, is no change, so the count stays at 4.
    cheque->set_relacion(nullptr);
    EXPECT_EQ(cheque->relacion(), nullptr);
    cheque->set_relacion(nullptr);
    cheque->set_relacion(Value());
    EXPECT_EQ(log.events().size(), 4U);

    // An empty list is a value, not a missing one, so the field ends up with an empty observable
    // list and no required message.
    cheque->_model().setValue(u"relacion", Value::list());
    ASSERT_TRUE(cheque->relacion());
    EXPECT_TRUE(cheque->relacion()->empty());
    EXPECT_EQ(texts(cheque->_model().getPropertyValidationFailureMessages(u"relacion")), QStringList {});
}

// relacion is the 24th field and two numeric fields come before it, so its message is the 22nd, at
// index 21.
TEST(RelacionTest, NewChequeMissesTheListAsItsTwentySecondMessage)
{
    auto cheque = VOCheques::create();
    EntityMetadata& metadata = cheque->_model();
    const QStringList messages = texts(metadata.validationFailureMessages());
    ASSERT_EQ(messages.size(), 29);
    EXPECT_EQ(messages[21], QStringLiteral("relacion is required"));
    EXPECT_EQ(messages.front(), QStringLiteral("st_compsc_cheq is required"));
    EXPECT_EQ(messages.back(), QStringLiteral("co_devolc_cheq is required"));

    EventLog log(*cheque);
    cheque->set_relacion(Value::list());
    EXPECT_EQ(log.names(),
        (QStringList {QStringLiteral("relacion"), QStringLiteral("relacionIsValid"),
            QStringLiteral("relacionValidationFailureMessages"), QStringLiteral("validationFailureMessages")}))
        << "still invalid: no isValid event";
    // One of the 29 messages is gone and 28 remain, which is why the record's own validity did not
    // flip.
    EXPECT_EQ(metadata.validationFailureMessages()->size(), 28U);
    EXPECT_FALSE(texts(metadata.validationFailureMessages()).contains(QStringLiteral("relacion is required")));
}

TEST(RelacionTest, ChangesInsideEveryListItHeldRecheckSilently)
{
    auto cheque = VOCheques::create();
    EntityMetadata& metadata = cheque->_model();
    const auto earlier = ObservableList::create();
    const auto current = ObservableList::create();
    cheque->set_relacion(Value(earlier));
    // Reading both computes the record and the field, so the list changes below meet stored
    // results. The record stays invalid because its other fields are still null.
    ASSERT_TRUE(metadata.isValid() == false && metadata.propertyIsValid(F::relacion));
    cheque->set_relacion(Value(current));
    EventLog log(*cheque);

    current->append(Value(VORelacionCheque::create()));
    earlier->append(Value(VORelacionCheque::create()));
    EXPECT_TRUE(log.events().empty());
    EXPECT_TRUE(metadata.propertyIsValid(F::relacion));

    // While the field is null, a change of a list it held re-checks against null: the same failure.
    cheque->set_relacion(nullptr);
    EXPECT_FALSE(metadata.propertyIsValid(F::relacion));
    log.clear();
    // Each list got one item above, so both removals really change something.
    earlier->removeAt(0);
    current->removeAll();
    EXPECT_TRUE(log.events().empty());
    EXPECT_EQ(texts(metadata.propertyValidationFailureMessages(F::relacion)),
        QStringList {QStringLiteral("relacion is required")});
    EXPECT_EQ(earlier->size(), 0U);
}

// The inner block drops the record while the list lives on.
TEST(RelacionTest, AListThatOutlivesItsRecordNeverCallsIntoIt)
{
    const auto list = ObservableList::create();
    {
        auto cheque = VOCheques::create();
        cheque->set_relacion(Value(list));
        // Validity is read for its effect alone: it puts the record in the computed state, where a
        // list change leads to a re-check.
        static_cast<void>(cheque->_model().isValid());
    }
    list->append(Value(1)); // the record is gone; its subscription must do nothing
    EXPECT_EQ(list->size(), 1U);
}

TEST(RelacionTest, UncomputedFieldIgnoresListChanges)
{
    auto cheque = VOCheques::create();
    const auto list = ObservableList::create();
    cheque->set_relacion(Value(list));
    EventLog log(*cheque);
    list->append(Value(1));
    EXPECT_TRUE(log.events().empty());
    // Computed later, it takes the value current then.
    EXPECT_TRUE(cheque->_model().propertyIsValid(F::relacion));
}

} // namespace
