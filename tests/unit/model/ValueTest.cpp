/*
 * Tests the Value type: its identity rule, typed reads, object members, descriptions, and copying
 * and moving. Numbers, booleans and texts are compared by content, but objects, lists and bytes by
 * identity, which is why some cases share file-level values. The later tests put each sample kind
 * through assignment over each other one, and follow the reference count of a text that a value
 * borrows without counting itself.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/model/ObservableList.h"
#include "platform/model/RecordBase.h"
#include "platform/model/RecordClass.h"
#include "platform/model/Value.h"

using platform::model::ObservableList;
using platform::model::Value;
using platform::model::ValueObject;

namespace {

struct SameCase
{
    const char* name;
    Value a;
    Value b;
    bool same;
};

// GoogleTest finds this function through the argument's type and prints the case's name in place
// of its raw bytes.
void PrintTo(const SameCase& c, std::ostream* os)
{
    *os << c.name;
}

class ValueSameTest : public ::testing::TestWithParam<SameCase>
{ };

TEST_P(ValueSameTest, FollowsTheIdentityRule)
{
    const SameCase& c = GetParam();
    EXPECT_EQ(Value::same(c.a, c.b), c.same) << c.a.describe().toStdString() << " vs " << c.b.describe().toStdString();
    EXPECT_EQ(Value::same(c.b, c.a), c.same) << "the rule is symmetric";
}

// Copies of these refer to one object, list or byte block, so both sides of a "same" case share an
// identity, while the "equal" cases build each side separately and must differ.
const Value sharedObject = Value::object();
const Value sharedList = Value::list({Value(1)});
const Value sharedBytes = Value::bytes("\xFF\xD8");
const double nan = std::numeric_limits<double>::quiet_NaN();

// The kind counts before the content: the number 1 differs from the text "1" and from true, while
// 1 and 1.0 are the same number. The last function turns the case names into test names, so they
// must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ValueSameTest,
    ::testing::Values(SameCase {"null_null", Value::null(), Value::null(), true},
        SameCase {"null_empty_text", Value::null(), Value(QString()), false},
        SameCase {"null_undefined", Value::null(), Value(), false},
        SameCase {"text_text", Value(QStringLiteral("0457")), Value(QStringLiteral("0457")), true},
        SameCase {"text_other_text", Value(QStringLiteral("a")), Value(QStringLiteral("A")), false},
        SameCase {"one_and_text_one", Value(1), Value(QStringLiteral("1")), false},
        SameCase {"one_and_one_point_zero", Value(1), Value(1.0), true},
        SameCase {"zero_and_minus_zero", Value(0.0), Value(-0.0), true},
        SameCase {"nan_nan", Value(nan), Value(nan), false}, SameCase {"true_true", Value(true), Value(true), true},
        SameCase {"true_one", Value(true), Value(1), false}, SameCase {"same_object", sharedObject, sharedObject, true},
        SameCase {"equal_objects", Value::object(), Value::object(), false},
        SameCase {"same_list", sharedList, sharedList, true},
        SameCase {"equal_lists", Value::list({Value(1)}), Value::list({Value(1)}), false},
        SameCase {"same_bytes", sharedBytes, sharedBytes, true},
        SameCase {"equal_bytes", Value::bytes("\xFF\xD8"), Value::bytes("\xFF\xD8"), false}),
    [](const ::testing::TestParamInfo<SameCase>& info) { return std::string(info.param.name); });

TEST(ValueTest, TypedReadsFallBackForOtherKinds)
{
    const Value text(QStringLiteral("x"));
    // A read of the wrong kind gives a neutral answer rather than an error, here NaN for a number.
    EXPECT_TRUE(std::isnan(text.toNumber()));
    EXPECT_FALSE(text.toBool());
    EXPECT_EQ(text.asObject(), nullptr);
    EXPECT_TRUE(Value(2.5).toText().isEmpty());
    EXPECT_TRUE(Value().get(u"codigo").isUndefined());
    EXPECT_TRUE(Value(std::shared_ptr<ValueObject>()).isNull()) << "a null reference is null, not an empty object";
}

TEST(ValueTest, ObjectMembersKeepOrderAndReplaceInPlace)
{
    auto object = std::make_shared<ValueObject>();
    object->insert(QStringLiteral("codigo"), Value(0));
    object->insert(QStringLiteral("detalle"), Value(QStringLiteral("ok")));
    // The second "codigo" replaces 0 by -5 in its first place, so the size stays 2.
    object->insert(QStringLiteral("codigo"), Value(-5));
    const Value v(object);
    ASSERT_EQ(object->size(), 2U);
    EXPECT_EQ(object->members().front().first, QStringLiteral("codigo"));
    EXPECT_EQ(v.get(u"codigo").toNumber(), -5);
    EXPECT_EQ(v.get(u"detalle").toText(), QStringLiteral("ok"));
    EXPECT_TRUE(v.get(u"token").isUndefined());
}

// Large objects look members up through an index: the same rules must hold across its building,
// a replacement, a removal and a member added after the removal.
TEST(ValueTest, LargeObjectsKeepTheSameMemberRules)
{
    // Size 4 is the smallest at which members 0, 1, 2 and the last one are distinct. There the
    // names go from 0, 1, 2, 3 to 1, 2, 3, x: "0" leaves, "x" joins at the end, and the replaced
    // "1" and "2" keep their places, so the size is 4 again.
    for (const int size : {4, 15, 16, 17, 200, 5000}) {
        SCOPED_TRACE(size);
        ValueObject object;
        for (int i = 0; i < size; ++i)
            object.insert(QString::number(i), Value(i));
        object.insert(QStringLiteral("1"), Value(QStringLiteral("again")));
        ASSERT_EQ(object.size(), static_cast<std::size_t>(size));
        EXPECT_EQ(object.members()[1].first, QStringLiteral("1"));
        EXPECT_EQ(object.value(u"1").toText(), QStringLiteral("again"));

        EXPECT_TRUE(object.remove(u"0"));
        EXPECT_FALSE(object.remove(u"0"));
        EXPECT_FALSE(object.contains(u"0"));
        object.insert(QStringLiteral("x"), Value(true));
        object.insert(QStringLiteral("2"), Value(-2));
        ASSERT_EQ(object.size(), static_cast<std::size_t>(size));
        EXPECT_EQ(object.members().front().first, QStringLiteral("1"));
        EXPECT_EQ(object.members().back().first, QStringLiteral("x"));
        EXPECT_EQ(object.value(u"2").toNumber(), -2);
        EXPECT_EQ(object.value(QString::number(size - 1)).toNumber(), size - 1);
        EXPECT_TRUE(object.value(QString::number(size)).isUndefined());
        // The removal moved the later members down, so each name must lead to its member's present
        // address, not to its old position.
        for (std::size_t i = 0; i < object.size(); ++i)
            EXPECT_EQ(object.find(object.members()[i].first), &object.members()[i].second);
    }
}

// A bounded description is the start of the whole one, however large the value.
TEST(ValueTest, ABoundedDescriptionIsTheStartOfTheWholeOne)
{
    auto large = std::make_shared<ValueObject>(QStringLiteral("Alias"));
    for (int i = 0; i < 1000; ++i)
        large->insert(QString::number(i), Value::list({Value(i), Value(QStringLiteral("text %1").arg(i))}));
    const Value samples[]
        = {Value(large), Value(QString(500, u'x')), Value::list({Value(true), Value::null()}), Value(1.5), Value()};
    for (const Value& sample : samples) {
        const QString whole = sample.describe();
        // left() gives the whole text when the limit exceeds its length, so a large limit must
        // change nothing and 0 must give an empty text.
        for (const qsizetype atMost : {0, 1, 7, 80, 200, 100000})
            EXPECT_EQ(sample.describe(atMost), whole.left(atMost)) << atMost << " of " << whole.left(60).toStdString();
    }
}

} // namespace

namespace {

// Every kind, copied and moved over every other kind, keeps its kind and its value or identity; what
// was moved from is undefined, and safe to read and to assign again.
TEST(ValueCopyTest, CopiesAndMovesOverEveryKind)
{
    static const platform::model::RecordClass plain {QStringLiteral("Plain"), {{QStringLiteral("a")}}, {}};
    // Twelve samples, each assigned over each, make 144 pairs, a kind over itself included.
    const Value samples[] = {Value(), Value::null(), Value(true), Value(2.5), Value(QStringLiteral("texto")),
        Value::date(86400000.0), Value::bytes("\x01\x02"), Value::object(), Value::list({Value(1)}),
        Value(ObservableList::create()), Value(std::make_shared<platform::model::RecordBase>(plain)), Value(QString())};
    // Reads are tried as well as the kind, since a pointer left behind by the move would show
    // there.
    const auto expectEmptied = [](const Value& v, const Value& from) {
        EXPECT_TRUE(v.isUndefined()) << "moved from " << from.describe().toStdString();
        EXPECT_TRUE(v.get(u"x").isUndefined());
        EXPECT_EQ(v.asObject(), nullptr);
        EXPECT_EQ(v.asRecord(), nullptr);
        EXPECT_EQ(v.describe(), QStringLiteral("undefined"));
    };
    for (const Value& from : samples) {
        for (const Value& over : samples) {
            Value copied = over;
            copied = from;
            EXPECT_EQ(copied.kind(), from.kind());
            // Undefined is excused from the identity check; the comparison of kinds above covers
            // it.
            EXPECT_TRUE(Value::same(copied, from) || from.isUndefined()) << from.describe().toStdString();

            Value source = from;
            Value moved = over;
            moved = std::move(source);
            EXPECT_EQ(moved.kind(), from.kind());
            EXPECT_TRUE(Value::same(moved, from) || from.isUndefined());
            expectEmptied(source, from); // NOLINT(bugprone-use-after-move)

            // The content travels on from moved to constructed and then back into source, so two
            // emptied values are assigned again, one by copy and one by move.
            Value constructed(std::move(moved));
            EXPECT_EQ(constructed.kind(), from.kind());
            expectEmptied(moved, from); // NOLINT(bugprone-use-after-move)

            moved = over;
            EXPECT_EQ(moved.kind(), over.kind());
            source = std::move(constructed);
            EXPECT_EQ(source.kind(), from.kind());
        }
    }
}

// An uncounted text reads as any text, but holds no count on its storage: every copy or move made of
// it holds a count of its own and outlives the storage, and the value itself, replaced or destroyed,
// lets go of nothing (a fault here is a use after free, a double free or a leak, which the sanitizer
// build reports).
TEST(ValueCopyTest, AnUncountedTextsCopiesAndMovesCountForThemselves)
{
    // Built at run time, because a literal's characters are static data without a count to watch.
    // isDetached() is true while the count is one.
    auto storage = std::make_unique<QString>(QString::fromLatin1("Sucursal Centro")); // a block of its own
    ASSERT_TRUE(storage->isDetached());
    // Raw room puts construction and destruction in the test's hands: each makeUncounted() needs
    // one destroy_at() before the next.
    alignas(Value) unsigned char room[sizeof(Value)];
    const auto makeUncounted = [&] {
        // The value borrows the storage's header, characters and length, so the storage must
        // outlive it.
        return std::construct_at(reinterpret_cast<Value*>(room),
            Value::UncountedText {storage->data_ptr().d_ptr(), storage->data_ptr().data(), storage->size()});
    };
    Value* held = makeUncounted();
    EXPECT_TRUE(held->isText());
    EXPECT_EQ(held->toText(), QStringLiteral("Sucursal Centro"));
    EXPECT_TRUE(Value::same(*held, Value(QStringLiteral("Sucursal Centro"))));
    EXPECT_TRUE(storage->isDetached()) << "took no count";

    std::vector<Value> taken;
    taken.push_back(*held); // copied
    taken.emplace_back(std::move(*held)); // moved
    EXPECT_TRUE(held->isUndefined());
    std::destroy_at(held);
    // Four kinds to replace, with one copy and one move each, add eight values to the two already
    // taken.
    for (Value over : {Value(), Value(QStringLiteral("otro")), Value::object(), Value(2.0)}) {
        held = makeUncounted();
        Value copiedOver = over;
        copiedOver = *held;
        Value movedOver = over;
        movedOver = std::move(*held);
        taken.push_back(std::move(copiedOver));
        taken.push_back(std::move(movedOver));
        std::destroy_at(held);
    }
    // Replacing the borrowed text must not lower the count; a wrong release would show in the
    // total below.
    for (Value over : {Value(QStringLiteral("nuevo")), Value::object(), Value::null()}) {
        held = makeUncounted();
        *held = over; // replaces the uncounted text
        EXPECT_EQ(held->kind(), over.kind());
        std::destroy_at(held);
    }
    // Destroyed while it still holds the text, unlike those above, which were moved from or
    // replaced first.
    held = makeUncounted();
    std::destroy_at(held);

    // Ten values were taken, so the count must be 11.
    EXPECT_EQ(storage->data_ptr().d_ptr()->ref_.loadRelaxed(), 1 + static_cast<int>(taken.size()))
        << "one count for the storage and one for each value taken";
    // The storage gives up its own count here; the ten others must keep the characters alive.
    storage.reset();
    for (const Value& v : taken)
        EXPECT_EQ(v.toText(), QStringLiteral("Sucursal Centro"));
}

TEST(ValueCopyTest, AssigningAnElementOfTheListItHoldsIsSafe)
{
    Value holder = Value::list({Value(QStringLiteral("dentro")), Value::object()});
    platform::model::ValueList* items = holder.asList().get(); // the holder is the list's only owner
    // The element lives inside the list that this assignment releases, so its content must be
    // secured before the old list is let go.
    holder = (*items)[0];
    EXPECT_EQ(holder.toText(), QStringLiteral("dentro"));

    Value nested = Value::list({Value::list({Value(1), Value(2)})});
    items = nested.asList().get();
    // The same with a move: the inner list must be taken out before the outer one is destroyed.
    // The items pointer dangles afterwards.
    nested = std::move((*items)[0]);
    ASSERT_TRUE(nested.isList());
    EXPECT_EQ(nested.asList()->size(), 2U);
}

} // namespace
