/*
 * Exercises the small parts that records are built on: a validator wrapping a check function, the
 * joining of message lists, and a record created from a bare RecordClass. The record is driven by
 * field index, and a subscriber counts the change events its writes cause.
 */
#include <memory>

#include <gtest/gtest.h>

#include "platform/model/MessageLists.h"
#include "platform/model/ObservableList.h"
#include "platform/model/RecordBase.h"
#include "platform/model/RecordClass.h"
#include "platform/model/Validator.h"

using namespace platform::model;

namespace {

TEST(ValidatorTest, AnswersNoListWhenTheCheckFindsNothing)
{
    const auto none = std::make_shared<const ValidationResults>();
    const auto failing = std::make_shared<const ValidationResults>(
        ValidationResults {{true, QString(), QString(), QStringLiteral("co_banco is required")}});
    // The check reacts to null alone. Although the validator is marked as required with a message,
    // the outcome must come from the check and not from those settings.
    Validator validator(
        [&](const Value& v) { return v.isNull() ? failing : none; }, true, QStringLiteral("co_banco is required"));

    // A text value made from a default QString is still text and not null, so the check finds
    // nothing.
    EXPECT_TRUE(validator.validate(Value(QString())).passed());
    const ValidationOutcome outcome = validator.validate(Value::null());
    ASSERT_FALSE(outcome.passed());
    EXPECT_EQ(outcome.results, failing) << "the check's own entries, nothing added";
    EXPECT_TRUE(validator.required());
    EXPECT_EQ(validator.requiredFieldMessage(), QStringLiteral("co_banco is required"));
}

TEST(MessageListsTest, AppendsInOrder)
{
    ValueList to {Value(QStringLiteral("a"))};
    appendMessageList(to, {Value(QStringLiteral("b")), Value(QStringLiteral("c"))});
    ASSERT_EQ(to.size(), 3U);
    EXPECT_EQ(to[2].toText(), QStringLiteral("c"));
}

// A record made from a class alone keeps the write rules but has no metadata and no validity.
TEST(PlainRecordTest, AppliesEachKindsWriteRule)
{
    // Fields are addressed by their position here: t is 0, n is 1 and c is 2.
    const RecordClass kind {QStringLiteral("Plain"),
        {{QStringLiteral("t"), FieldKind::Text}, {QStringLiteral("n"), FieldKind::Number},
            {QStringLiteral("c"), FieldKind::Collection}},
        nullptr};
    RecordBase record(kind);
    EXPECT_EQ(record.metadata(), nullptr);
    EXPECT_TRUE(record.watchers().empty());
    EXPECT_TRUE(record.fieldValue(0).isNull());
    // An unwritten number field reads as 0, unlike the text field, which reads as null.
    EXPECT_EQ(record.fieldValue(1).toNumber(), 0.0);

    int events = 0;
    record.changes().subscribe([&](const PropertyChangeEvent&) { ++events; });
    (void)record.writeField(0, Value(QStringLiteral("x")));
    (void)record.writeField(1, Value(0.00001));
    (void)record.writeField(1, Value(2));
    EXPECT_TRUE(record.writeField(2, Value::list({Value(1)})).ok());
    // A plain list was written, yet the field is read back as a collection holding its one
    // element.
    EXPECT_EQ(record.fieldValue(2).asCollection()->size(), 1U);
    EXPECT_EQ(record.writeField(2, Value(1)).error(), QStringLiteral("value of c must be a collection"));
    // Five writes were attempted and three events are expected, so a write does not by itself
    // imply an event. Code that listens must not count writes through events.
    EXPECT_EQ(events, 3);
}

} // namespace
