/*
 * Tests the record model from the outside: validation outcomes, list appending, the write rules of
 * records built from a class without metadata, the shortcut that fills in texts, and the lifetime
 * of arena records. Fields are addressed by their position in the class's list, and change events
 * are counted through a subscribed listener, so the tests see both what was stored and what was
 * announced.
 */
#include <memory>

#include <gtest/gtest.h>

#include "platform/model/MessageLists.h"
#include "platform/model/ObservableList.h"
#include "platform/model/RecordArena.h"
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
    // The check captures the two result lists by reference, so they must outlive the validator.
    Validator validator(
        [&](const Value& v) { return v.isNull() ? failing : none; }, true, QStringLiteral("co_banco is required"));

    // An empty text is not null, so it passes.
    EXPECT_TRUE(validator.validate(Value(QString())).passed());
    const ValidationOutcome outcome = validator.validate(Value::null());
    ASSERT_FALSE(outcome.passed());
    // Compares the shared pointers: the outcome must hold the very list the check returned, not an
    // equal copy.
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
    const RecordClass kind {QStringLiteral("Plain"),
        {{QStringLiteral("t"), FieldKind::Text}, {QStringLiteral("n"), FieldKind::Number},
            {QStringLiteral("c"), FieldKind::Collection}},
        nullptr};
    RecordBase record(kind);
    EXPECT_EQ(record.metadata(), nullptr);
    EXPECT_TRUE(record.watchers().empty());
    // An unwritten text field reads as null, while a number field starts at 0.
    EXPECT_TRUE(record.fieldValue(0).isNull());
    EXPECT_EQ(record.fieldValue(1).toNumber(), 0.0);

    int events = 0;
    record.changes().subscribe([&](const PropertyChangeEvent&) { ++events; });
    (void)record.writeField(0, Value(QStringLiteral("x")));
    (void)record.writeField(1, Value(0.00001));
    (void)record.writeField(1, Value(2));
    EXPECT_TRUE(record.writeField(2, Value::list({Value(1)})).ok());
    EXPECT_EQ(record.fieldValue(2).asCollection()->size(), 1U);
    EXPECT_EQ(record.writeField(2, Value(1)).error(), QStringLiteral("value of c must be a collection"));
    // Five writes are made above, one of them refused, and three events are expected, so a write
    // that turns from silent to announced, or the reverse, shows in this count.
    EXPECT_EQ(events, 3);
}

// The decoder's short way stores only where writeField would simply store: a text, into a text or
// untyped field still null, on a record nobody listens to.
TEST(PlainRecordTest, FillTakesATextOnlyWhereAWriteWouldSimplyStoreIt)
{
    const RecordClass kind {QStringLiteral("Plain"),
        {{QStringLiteral("t"), FieldKind::Text}, {QStringLiteral("u"), FieldKind::Untyped},
            {QStringLiteral("n"), FieldKind::Number}, {QStringLiteral("c"), FieldKind::Collection}},
        nullptr};
    RecordBase record(kind);
    // Wraps the text in a function, because fill takes a maker and can refuse a field before any
    // text is built.
    const auto text = [](const char* t) { return [t] { return QString::fromLatin1(t); }; };
    const RecordBase::TextFill fill = record.textFill();
    EXPECT_TRUE(fill.fill(0, text("a")));
    EXPECT_EQ(record.fieldValue(0).toText(), QStringLiteral("a"));
    // Field 0 already holds "a", field 2 is a number and field 3 a collection, so the fill must be
    // refused without running the maker.
    for (const std::size_t refused : {0U, 2U, 3U}) {
        bool made = false;
        EXPECT_FALSE(fill.fill(refused,
            [&] {
                made = true;
                return QString();
            }))
            << "field " << refused;
        EXPECT_FALSE(made) << "nothing made for field " << refused;
    }
    EXPECT_EQ(record.fieldValue(0).toText(), QStringLiteral("a"));
    EXPECT_EQ(record.fieldValue(2).toNumber(), 0.0);
    EXPECT_TRUE(record.fieldValue(3).isNull());

    RecordBase listened(kind);
    int events = 0;
    listened.changes().subscribe([&](const PropertyChangeEvent&) { ++events; });
    // Field 1 is untyped and still null, so the listener is the one reason left to refuse.
    EXPECT_FALSE(listened.textFill().fill(1, text("c"))) << "a listener must hear the write";
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(listened.fieldValue(1).isNull());
}

// Records made in an arena are owned one by one: each goes with its last owner, knows itself through
// its shared ownership, and outlives the arena and its neighbours when it is kept (a fault here is a
// use after free, which the sanitizer build reports).
TEST(RecordArenaTest, RecordsLiveAndDieByTheirOwnOwners)
{
    static const RecordClass kind {QStringLiteral("Plain"), {{QStringLiteral("t"), FieldKind::Text}}, nullptr};
    std::vector<std::shared_ptr<RecordBase>> kept;
    std::weak_ptr<RecordBase> dropped;
    {
        RecordArena arena;
        // Of the 3000 records, 7, 1007 and 2007 are kept; 1500 is followed by a weak pointer
        // alone, so it must expire when its turn ends.
        for (int i = 0; i < 3000; ++i) { // many blocks
            auto record = arena.make<RecordBase>(kind);
            ASSERT_TRUE(record->writeField(0, Value(QString::number(i))).ok());
            if (i % 1000 == 7)
                kept.push_back(record);
            if (i == 1500)
                dropped = record;
        }
        EXPECT_TRUE(dropped.expired()) << "destroyed with its last owner, while the arena lives";
        // A written record lists itself as changed, and that entry must be the same object as the
        // kept pointer.
        const ValueList listed = kept.front()->getChangedObjects();
        ASSERT_EQ(listed.size(), 1U);
        EXPECT_EQ(listed.front().asRecord(), kept.front());
    }
    // The arena is gone from here on, so the reads and writes below work on memory that the kept
    // records must hold alive themselves.
    ASSERT_EQ(kept.size(), 3U);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        EXPECT_EQ(kept[k]->fieldValue(0).toText(), QString::number(static_cast<int>(k) * 1000 + 7));
        ASSERT_TRUE(kept[k]->writeField(0, Value(QStringLiteral("changed"))).ok());
    }
    // Dropping one record must leave its neighbours intact.
    kept.erase(kept.begin());
    EXPECT_EQ(kept.back()->fieldValue(0).toText(), QStringLiteral("changed"));
}

} // namespace
