/*
 * Checks the AMF3 codec against byte sequences written out by hand, in both directions. Values are
 * encoded and compared with the expected bytes, and the same or foreign bytes are decoded and
 * compared with the value. Records resolve through the process-wide ClassAliasRegistry, which the
 * fixtures fill before a test and clear after it. Hand assembles the expected bytes, and its
 * strings are written inline, so references in the expectations must be counted by hand. Malformed
 * and over-limit input is tested at the end, where decoding has to return an error.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "AmfTestSupport.h"
#include "TestRecords.h"
#include "platform/model/ObservableList.h"
#include "platform/remoting/AcknowledgeMessage.h"
#include "platform/remoting/Amf3.h"
#include "platform/remoting/ClassAliasRegistry.h"
#include "platform/remoting/CommandMessage.h"

using namespace Qt::StringLiterals;
using namespace platform::remoting;
using platform::model::ObservableList;
using platform::model::Value;
using platform::model::ValueList;
using platform::model::ValueObject;
using remotingtest::deepEqual;
using remotingtest::Hand;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the byte strings can be grouped
// with spaces.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// A failed encoding is recorded as a test failure and gives an empty array, so the test goes on
// and its comparison fails as well instead of reading a missing value.
QByteArray encoded(const Value& value)
{
    auto bytes = Amf3::encode(value);
    EXPECT_TRUE(bytes.ok()) << bytes.error().toStdString();
    return bytes.ok() ? bytes.value() : QByteArray();
}

// On failure this records the error with the offending bytes and returns an undefined Value;
// callers that go on to dereference the result therefore assert its kind or pointer first.
Value decoded(const QByteArray& bytes)
{
    auto value = Amf3::decode(bytes);
    EXPECT_TRUE(value.ok()) << value.error().toStdString() << " in " << bytes.toHex(' ').toStdString();
    return value.ok() ? value.value() : Value();
}

class Amf3Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& registry = ClassAliasRegistry::instance();
        // The registry is a singleton, so it is emptied first: an alias left from elsewhere would
        // turn an object these tests expect to stay untyped into a record.
        registry.clear();
        registry.registerClassAlias(remotingtest::lineClass().alias, &remotingtest::lineClass());
        registry.registerClassAlias(remotingtest::invoiceClass().alias, &remotingtest::invoiceClass());
    }
    void TearDown() override { ClassAliasRegistry::instance().clear(); }
};

// Numbers at the edges of the 1-, 2-, 3- and 4-byte integer forms, negative integers sign-extended
// from 29 bits, and the numbers that must travel as doubles.
struct NumberCase
{
    double value;
    const char* bytes;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to name the failing
// parameter; it would otherwise print the raw bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.value << " as " << c.bytes;
}

class Amf3NumberTest : public ::testing::TestWithParam<NumberCase>
{ };

TEST_P(Amf3NumberTest, EncodesByteExactAndReadsBack)
{
    const NumberCase& c = GetParam();
    // Both sides are turned back into spaced hex so that a mismatch prints readable bytes.
    EXPECT_EQ(encoded(Value(c.value)).toHex(' '), hex(c.bytes).toHex(' '));
    const Value back = decoded(hex(c.bytes));
    ASSERT_TRUE(back.isNumber());
    EXPECT_EQ(back.toNumber(), c.value);
    // Equality treats -0.0 and 0 as the same number, so the sign is compared separately. This is
    // what proves that -0.0 went out as a double and not as the integer 0.
    EXPECT_EQ(std::signbit(back.toNumber()), std::signbit(c.value));
}

// The first three bytes of an integer carry 7 bits each and a fourth carries 8: 128 is 1 * 128 +
// 0, so 81 00, and 2097152 is 0x40 << 15, so 80 C0 80 00. Integers run from -268435456 to
// 268435455; one step beyond either end switches to marker 05 and an eight-byte double.
INSTANTIATE_TEST_SUITE_P(Edges, Amf3NumberTest,
    ::testing::Values(NumberCase {0, "04 00"}, NumberCase {1, "04 01"}, NumberCase {127, "04 7F"},
        NumberCase {128, "04 81 00"}, NumberCase {16383, "04 FF 7F"}, NumberCase {16384, "04 81 80 00"},
        NumberCase {2097151, "04 FF FF 7F"}, NumberCase {2097152, "04 80 C0 80 00"},
        NumberCase {268435455, "04 BF FF FF FF"}, NumberCase {-1, "04 FF FF FF FF"},
        NumberCase {-128, "04 FF FF FF 80"}, NumberCase {-268435456, "04 C0 80 80 00"},
        NumberCase {268435456, "05 41 B0 00 00 00 00 00 00"}, NumberCase {-268435457, "05 C1 B0 00 00 01 00 00 00"},
        NumberCase {1.5, "05 3F F8 00 00 00 00 00 00"}, NumberCase {-0.0, "05 80 00 00 00 00 00 00 00"},
        NumberCase {1e300, "05 7E 37 E4 3C 88 00 75 9C"}));

TEST(Amf3Decode, ReadsEveryIntegerWidthTheWriterMightChoose)
{
    // A peer may write a small number in a longer form; the value is what counts.
    EXPECT_EQ(decoded(hex("04 80 00")).toNumber(), 0);
    EXPECT_EQ(decoded(hex("04 80 80 00")).toNumber(), 0);
    // The fourth byte has no continuation bit and counts with all its 8 bits, so three empty
    // groups followed by 05 are simply 5.
    EXPECT_EQ(decoded(hex("04 80 80 80 05")).toNumber(), 5);
    // The 29 bits read 536870910; since the top one is set, 536870912 is subtracted, which leaves
    // -2.
    EXPECT_EQ(decoded(hex("04 FF FF FF FE")).toNumber(), -2);
}

TEST_F(Amf3Test, ScalarsTextsDatesAndBytesAreByteExact)
{
    EXPECT_EQ(encoded(Value()), hex("00"));
    EXPECT_EQ(encoded(Value::null()), hex("01"));
    EXPECT_EQ(encoded(Value(false)), hex("02"));
    EXPECT_EQ(encoded(Value(true)), hex("03"));
    EXPECT_EQ(encoded(Value(u""_s)), hex("06 01"));
    // The length is shifted left by one and its low bit set to mark an inline string: 5 gives 0B.
    // A clear low bit would make the number a reference into the string table.
    EXPECT_EQ(encoded(Value(u"hello"_s)), hex("06 0B 68 65 6C 6C 6F"));
    EXPECT_EQ(encoded(Value(u"año"_s)), hex("06 09 61 C3 B1 6F")); // length in UTF-8 bytes
    EXPECT_EQ(encoded(Value::date(1.0)), hex("08 01 3F F0 00 00 00 00 00 00"));
    EXPECT_EQ(encoded(Value::bytes(QByteArray("\x01\x02\x03", 3))), hex("0C 07 01 02 03"));
    // 05 is two dense elements, inline. The 01 after it is the empty name that ends the named
    // members, and it is required even when there are none.
    EXPECT_EQ(encoded(Value::list({Value(1), Value(u"a"_s)})), hex("09 05 01 04 01 06 03 61"));
}

TEST_F(Amf3Test, RepeatedStringsObjectsAndTraitsAreReferences)
{
    // Strings by content (the empty one never), objects by identity, traits by shape.
    auto a = std::make_shared<ValueObject>();
    a->insert(u"k"_s, u"v"_s);
    auto b = std::make_shared<ValueObject>();
    b->insert(u"k"_s, u"k"_s);
    const auto bytes = Value::bytes(QByteArray("\xAA", 1));
    // The outer list takes object number 0, so a is 1, b is 2, the byte array 3 and the date 4. A
    // reference is the number shifted left by one, which makes the second a 02 and the second byte
    // array 06.
    const Value value = Value::list({Value(u"k"_s), Value(u""_s), Value(u""_s), Value(a), Value(b), Value(a), bytes,
        bytes, Value::date(0), Value(u"v"_s)});
    const QByteArray expected = Hand()
                                    .b({0x09, 0x15, 0x01}) // array of 10, no named members
                                    .b({0x06})
                                    .s("k") // "k" defines string 0
                                    .b({0x06, 0x01, 0x06, 0x01}) // "" twice, inline
                                    .b({0x0A, 0x0B, 0x01, 0x00}) // a: dynamic anonymous traits 0, key "k"
                                    .b({0x06})
                                    .s("v") // "v" defines string 1
                                    .b({0x01}) // end of a's members
                                    .b({0x0A, 0x01, 0x00, 0x06, 0x00, 0x01}) // b: traits ref 0, "k": "k"
                                    .b({0x0A, 0x02}) // a again: object 1
                                    .b({0x0C, 0x03, 0xAA}) // bytes: object 3
                                    .b({0x0C, 0x06}) // the same bytes: object 3
                                    .b({0x08, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}) // a date takes object 4
                                    .b({0x06, 0x02}); // "v" again: string 1
    EXPECT_TRUE(remotingtest::sameBytes(encoded(value), expected));

    const Value back = decoded(expected);
    EXPECT_TRUE(deepEqual(back, value));
    const auto& items = *back.asList();
    EXPECT_TRUE(Value::same(items[3], items[5]));
    // The objects a and b share one traits entry but must stay two objects; mixing up the two
    // tables would merge them.
    EXPECT_FALSE(Value::same(items[3], items[4]));
    EXPECT_TRUE(Value::same(items[6], items[7]));
}

TEST_F(Amf3Test, RecordsAreTypedObjectsWithTheirFieldsSealedInOrder)
{
    auto line = remotingtest::lineClass().create();
    ASSERT_TRUE(line->writeField(0, Value(2.5)));
    ASSERT_TRUE(line->writeField(2, Value(u"x"_s)));
    auto second = remotingtest::lineClass().create();
    // The header 33 is 3 << 4 | 3: three sealed members, traits written inline, neither dynamic
    // nor externalizable. Sealed values follow in the order of the names without repeating them,
    // so the second record needs only its trait reference and three values.
    const QByteArray expected = Hand()
                                    .b({0x09, 0x05, 0x01})
                                    .b({0x0A, 0x33})
                                    .s("test.Line")
                                    .s("amount")
                                    .s("seq")
                                    .s("note") // 3 sealed
                                    .b({0x05, 0x40, 0x04, 0, 0, 0, 0, 0, 0}) // 2.5
                                    .b({0x04, 0x00})
                                    .b({0x06})
                                    .s("x")
                                    .b({0x0A, 0x01}) // second: trait reference 0
                                    .b({0x04, 0x00, 0x04, 0x00, 0x01}); // 0, 0, null
    EXPECT_EQ(encoded(Value::list({Value(line), Value(second)})).toHex(' '), expected.toHex(' '));

    const Value back = decoded(expected);
    const auto first = back.asList()->at(0).asRecord();
    ASSERT_TRUE(first);
    // The class is compared by address: the decoder must have found the registered class object
    // through its alias, not merely built something of the same shape.
    EXPECT_EQ(&first->recordClass(), &remotingtest::lineClass());
    EXPECT_EQ(first->fieldValue(0).toNumber(), 2.5);
    EXPECT_EQ(first->fieldValue(2).toText(), u"x"_s);
    EXPECT_TRUE(back.asList()->at(1).asRecord());
}

TEST_F(Amf3Test, ARecordReadsMembersByNameInAnyOrderAndIgnoresUnknownOnes)
{
    // Both differences from the class are covered here: the sealed names are in another order with
    // one field missing, and that field, seq, arrives later as a dynamic member. The 7 for the
    // unknown extra still has to be consumed, or the bytes after it would be read out of step.
    const QByteArray bytes = Hand()
                                 .b({0x0A, 0x2B})
                                 .s("test.Line")
                                 .s("note")
                                 .s("extra") // 2 sealed, dynamic
                                 .b({0x06})
                                 .s("n")
                                 .b({0x04, 0x07})
                                 .s("seq")
                                 .b({0x04, 0x03}) // dynamic member of a record field
                                 .b({0x01});
    const auto record = decoded(bytes).asRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->fieldValue(2).toText(), u"n"_s);
    EXPECT_EQ(record->fieldValue(1).toNumber(), 3);
}

// Every sealed member is written by its field's rule, whatever came before it: a member named twice
// writes twice, no value over a text clears it, a text for a number or a number for a text changes
// nothing, and the empty text is a text.
TEST_F(Amf3Test, ARecordsMembersFollowTheirFieldsWriteRules)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> sealed;
        // These bytes come after the class and member names, so string references in them count
        // those too. In TheSameTextTwice the class name is string 0, the two names are 1 and 2 and
        // "a" is 3, which makes the reference 06.
        QByteArray values;
        std::size_t field;
        Value expected;
    };
    // The invoice's fields: code (text), total (number), status (untyped), lines, picture (untyped).
    const Case cases[] = {
        {"TextTwice", {"code", "code"}, Hand().b({0x06}).s("a").b({0x06}).s("b"), 0, Value(u"b"_s)},
        {"TheSameTextTwice", {"code", "code"}, Hand().b({0x06}).s("a").b({0x06, 0x06}), 0, Value(u"a"_s)},
        {"NullOverAText", {"code", "code"}, Hand().b({0x06}).s("a").b({0x01}), 0, Value::null()},
        {"UndefinedOverAText", {"code", "code"}, Hand().b({0x06}).s("a").b({0x00}), 0, Value::null()},
        {"NullOnly", {"code"}, Hand().b({0x01}), 0, Value::null()},
        {"EmptyText", {"code"}, Hand().b({0x06, 0x01}), 0, Value(u""_s)},
        {"NumberForAText", {"code"}, Hand().b({0x04, 0x05}), 0, Value::null()},
        {"TextForANumber", {"total"}, Hand().b({0x06}).s("5"), 1, Value(0.0)},
        {"TextForUntyped", {"status"}, Hand().b({0x06}).s("ok"), 2, Value(u"ok"_s)},
        {"NumberOverUntypedText", {"status", "status"}, Hand().b({0x06}).s("ok").b({0x04, 0x07}), 2, Value(7)},
        {"TextOverUntypedNumber", {"status", "status"}, Hand().b({0x04, 0x07}).b({0x06}).s("ok"), 2, Value(u"ok"_s)},
        {"UndefinedOverUntyped", {"status", "status"}, Hand().b({0x06}).s("ok").b({0x00}), 2, Value::null()},
    };
    for (const Case& c : cases) {
        Hand bytes;
        // The header holds the number of sealed names above four flag bits: one name gives 13, two
        // give 23. A name listed twice counts twice, because each occurrence has its own value.
        bytes.b({0x0A, static_cast<int>((c.sealed.size() << 4) | 0x03)}).s("test.Invoice");
        for (const char* name : c.sealed)
            bytes.s(name);
        bytes.raw(c.values);
        const auto record = decoded(bytes).asRecord();
        ASSERT_TRUE(record) << c.name;
        const Value& got = record->fieldValue(c.field);
        EXPECT_EQ(got.kind(), c.expected.kind()) << c.name;
        EXPECT_TRUE(Value::same(got, c.expected)) << c.name << ": " << got.describe().toStdString();
    }
}

TEST_F(Amf3Test, AnUnregisteredAliasKeepsItsNameAndRoundTripsAsSealed)
{
    // This alias is not registered, so decoding falls back to a plain object that carries the
    // name. With an alias its members are written as sealed ones, header 23 for two, whereas
    // anonymous objects elsewhere in these tests use the dynamic form.
    auto object = std::make_shared<ValueObject>(u"com.example.Other"_s);
    object->insert(u"a"_s, 1);
    object->insert(u"b"_s, u"t"_s);
    const QByteArray expected
        = Hand().b({0x0A, 0x23}).s("com.example.Other").s("a").s("b").b({0x04, 0x01, 0x06}).s("t");
    EXPECT_EQ(encoded(Value(object)).toHex(' '), expected.toHex(' '));
    const Value back = decoded(expected);
    ASSERT_TRUE(back.isObject());
    EXPECT_EQ(back.asObject()->alias(), u"com.example.Other"_s);
    EXPECT_TRUE(deepEqual(back, Value(object)));
}

TEST_F(Amf3Test, AnObservableListIsAnArrayCollection)
{
    const auto list = ObservableList::create({Value(1), Value(u"a"_s)});
    // The flag byte 07 marks an externalizable class: no member names follow, and the body is
    // whatever that class writes, here one ordinary array.
    const QByteArray expected
        = Hand().b({0x0A, 0x07}).s("flex.messaging.io.ArrayCollection").b({0x09, 0x05, 0x01, 0x04, 0x01, 0x06}).s("a");
    EXPECT_EQ(encoded(Value(list)).toHex(' '), expected.toHex(' '));
    const Value back = decoded(expected);
    ASSERT_TRUE(back.isCollection());
    EXPECT_TRUE(deepEqual(back, Value(list)));

    // Two collections: the second uses the first one's traits, and each wrapped array counts as an
    // object: [c1, c2, c1] references c1 as object 1.
    const auto other = ObservableList::create();
    const QByteArray two = Hand()
                               .b({0x09, 0x07, 0x01})
                               .b({0x0A, 0x07})
                               .s("flex.messaging.io.ArrayCollection")
                               .b({0x09, 0x05, 0x01, 0x04, 0x01, 0x06})
                               .s("a")
                               .b({0x0A, 0x01, 0x09, 0x01, 0x01})
                               .b({0x0A, 0x02});
    EXPECT_EQ(encoded(Value::list({Value(list), Value(other), Value(list)})).toHex(' '), two.toHex(' '));
    const Value backTwo = decoded(two);
    // Reading the reference must give back the same collection, not an equal copy, or a change
    // made through one place would not be seen through the other.
    EXPECT_TRUE(Value::same(backTwo.asList()->at(0), backTwo.asList()->at(2)));
}

TEST_F(Amf3Test, ReadsWhatOtherWritersSend)
{
    // An array with named members: a key/value object, the dense part under its indexes.
    const Value mixed = decoded(Hand().b({0x09, 0x03}).s("n").b({0x04, 0x02, 0x01, 0x06}).s("d"));
    // A list has no room for named members, so a single name is enough to turn the result into an
    // object, and the dense element is then found under the text "0".
    ASSERT_TRUE(mixed.isObject());
    EXPECT_EQ(mixed.get(u"n").toNumber(), 2);
    EXPECT_EQ(mixed.get(u"0").toText(), u"d"_s);

    // An object proxy is the object it wraps.
    const Value proxied = decoded(Hand()
                                      .b({0x0A, 0x07})
                                      .s("flex.messaging.io.ObjectProxy")
                                      .b({0x0A, 0x0B, 0x01})
                                      .s("codigo")
                                      .b({0x04, 0x00, 0x01}));
    ASSERT_TRUE(proxied.isObject());
    EXPECT_EQ(proxied.get(u"codigo").toNumber(), 0);

    // XML as text; vectors and dictionaries as lists and objects.
    EXPECT_EQ(decoded(Hand().b({0x0B}).s("<a/>")).toText(), u"<a/>"_s);
    // The count 05 means two elements, and the 00 after it is the fixed-length flag. Vector
    // integers are plain four-byte big-endian numbers, not the variable-length form used
    // elsewhere.
    const Value ints = decoded(hex("0D 05 00 FF FF FF FE 00 00 00 07"));
    ASSERT_TRUE(ints.isList());
    EXPECT_EQ(ints.asList()->at(0).toNumber(), -2);
    EXPECT_EQ(ints.asList()->at(1).toNumber(), 7);
    // One entry, then the weak-keys flag 00, then key and value as ordinary values. A text key
    // becomes the member name of the resulting object.
    const Value dict = decoded(Hand().b({0x11, 0x03, 0x00, 0x06}).s("k").b({0x03}));
    EXPECT_TRUE(dict.get(u"k").toBool());
}

// A large mixed array, as a hostile peer may send: decoding stays linear in the members (the quadratic
// path took seconds here, beyond the test's time-out under the sanitizers). A named member that an index
// repeats keeps its place and takes the dense value, as for any member set twice.
TEST_F(Amf3Test, AMixedArrayOfEightyThousandEntriesDecodes)
{
    constexpr std::uint32_t count = 80000;
    // The count needs the three-byte integer form: 80000 * 2 + 1 is 160001, which splits into 9,
    // 98 and 1 and is written as 89 E2 01.
    const std::uint32_t header = (count << 1) | 1;
    QByteArray bytes = Hand()
                           .b({0x09, static_cast<int>(0x80 | (header >> 14)),
                               static_cast<int>(0x80 | ((header >> 7) & 0x7F)), static_cast<int>(header & 0x7F)})
                           .s("n")
                           .b({0x02})
                           .s("5")
                           .b({0x02, 0x01});
    // Each element is a single marker byte, true at odd indexes and null at even ones, so index 5
    // brings true and replaces the false already stored under the name "5".
    for (std::uint32_t i = 0; i < count; ++i)
        bytes.append(i % 2 ? '\x03' : '\x01');
    const Value mixed = decoded(bytes);
    const auto object = mixed.asObject();
    ASSERT_TRUE(object);
    // There are 80000 indexes and two names, but "5" is also an index, which leaves 80001 members.
    ASSERT_EQ(object->size(), count + 1);
    EXPECT_EQ(object->members()[0].first, u"n"_s);
    EXPECT_EQ(object->members()[1].first, u"5"_s);
    EXPECT_TRUE(mixed.get(u"5").toBool());
    EXPECT_EQ(object->members()[2].first, u"0"_s);
    EXPECT_TRUE(mixed.get(u"0").isNull());
    EXPECT_EQ(object->members().back().first, u"79999"_s);
    EXPECT_TRUE(mixed.get(u"79999").toBool());
}

// The elements of a collection's array move into the collection; a later reference to that array still
// reads them.
TEST_F(Amf3Test, ALaterReferenceToACollectionsArrayReadsItsElements)
{
    // The outer list is object 0, the collection 1 and the array inside it 2, so each 09 04 refers
    // to that inner array and not to the collection around it.
    const Value both = decoded(Hand()
                                   .b({0x09, 0x07, 0x01, 0x0A, 0x07})
                                   .s("flex.messaging.io.ArrayCollection")
                                   .b({0x09, 0x05, 0x01, 0x06})
                                   .s("a")
                                   .b({0x06})
                                   .s("b")
                                   .b({0x09, 0x04, 0x09, 0x04}));
    ASSERT_TRUE(both.isList());
    ASSERT_EQ(both.asList()->size(), 3U);
    const auto collection = both.asList()->at(0).asCollection();
    ASSERT_TRUE(collection);
    ASSERT_EQ(collection->size(), 2U);
    EXPECT_EQ(collection->items()[1].toText(), u"b"_s);
    for (std::size_t i : {1U, 2U}) {
        const auto source = both.asList()->at(i).asList();
        ASSERT_TRUE(source);
        ASSERT_EQ(source->size(), 2U);
        EXPECT_EQ(source->at(0).toText(), u"a"_s);
        EXPECT_EQ(source->at(1).toText(), u"b"_s);
    }
    // Restoring the elements separately for each reference would pass the checks above but break
    // the identity the sender expressed.
    EXPECT_TRUE(Value::same(both.asList()->at(1), both.asList()->at(2))) << "one array, referred to twice";
}

TEST_F(Amf3Test, ReadsTheSmallMessages)
{
    // DSK: flags of the message (body, client id, headers, message id, timestamp), of the async
    // message (correlation id), of the acknowledgement (none).
    const QByteArray bytes = Hand()
                                 .b({0x0A, 0x07})
                                 .s("DSK")
                                 .b({0x3B})
                                 .b({0x04, 0x2A}) // body 42
                                 .b({0x06})
                                 .s("C-1") // clientId
                                 .b({0x0A, 0x0B, 0x01})
                                 .s("DSId")
                                 .b({0x06})
                                 .s("D-9")
                                 .b({0x01}) // headers
                                 .b({0x06})
                                 .s("M-1") // messageId
                                 .b({0x05, 0x42, 0x78, 0, 0, 0, 0, 0, 0}) // timestamp
                                 .b({0x01, 0x06})
                                 .s("R-1") // correlationId
                                 .b({0x00});
    auto ack = AcknowledgeMessage::fromValue(decoded(bytes));
    ASSERT_TRUE(ack.ok()) << ack.error().toStdString();
    EXPECT_EQ(ack->body.toNumber(), 42);
    EXPECT_EQ(ack->clientId, u"C-1"_s);
    EXPECT_EQ(ack->messageId, u"M-1"_s);
    EXPECT_EQ(ack->correlationId, u"R-1"_s);
    EXPECT_EQ(ack->headers.value(u"DSId").toText(), u"D-9"_s);
    EXPECT_GT(ack->timestamp, 0);

    // Ids in their 16-byte form, a second flag byte, and a member of a later version to skip.
    const QByteArray idBytes = hex("00112233445566778899AABBCCDDEEFF");
    // The high bit of 81 announces another flag byte. The byte array's header 21 is 16 << 1 | 1,
    // and it becomes object 1 after the message itself, so the correlation id can refer to it as
    // 02. The reserved value must be read and dropped, or its bytes would be taken for the next
    // group's flags.
    const QByteArray compact = Hand()
                                   .b({0x0A, 0x07})
                                   .s("DSK")
                                   .b({0x81, 0x05}) // body; more flags: client id bytes, reserved bit 2
                                   .b({0x06})
                                   .s("ok")
                                   .b({0x0C, 0x21})
                                   .raw(idBytes)
                                   .b({0x04, 0x09}) // the reserved member
                                   .b({0x02, 0x0C, 0x02}) // correlation id bytes: the same byte array
                                   .b({0x00});
    auto small = AcknowledgeMessage::fromValue(decoded(compact));
    ASSERT_TRUE(small.ok()) << small.error().toStdString();
    EXPECT_EQ(small->body.toText(), u"ok"_s);
    EXPECT_EQ(small->clientId, u"00112233-4455-6677-8899-AABBCCDDEEFF"_s);
    EXPECT_EQ(small->correlationId, u"00112233-4455-6677-8899-AABBCCDDEEFF"_s);

    // DSC: a command, with its operation in the group of its own class.
    const QByteArray command = Hand()
                                   .b({0x0A, 0x07})
                                   .s("DSC")
                                   .b({0x10, 0x06})
                                   .s("M-9") // messageId
                                   .b({0x01, 0x06})
                                   .s("R-9") // correlationId
                                   .b({0x01, 0x04, 0x05}); // operation 5
    auto ping = CommandMessage::fromValue(decoded(command));
    ASSERT_TRUE(ping.ok()) << ping.error().toStdString();
    EXPECT_EQ(ping->operation, CommandMessage::ClientPingOperation);
    EXPECT_EQ(ping->messageId, u"M-9"_s);
    EXPECT_EQ(ping->correlationId, u"R-9"_s);
}

TEST_F(Amf3Test, EveryKindRoundTrips)
{
    auto line = remotingtest::lineClass().create();
    ASSERT_TRUE(line->writeField(0, Value(-7.25)));
    // The emoji lies outside the basic plane: QString holds it as a surrogate pair, which must
    // become one four-byte UTF-8 sequence and come back as the same pair.
    ASSERT_TRUE(line->writeField(2, Value(u"línea ✓ 😀"_s)));
    auto invoice = remotingtest::invoiceClass().create();
    ASSERT_TRUE(invoice->writeField(0, Value(u"F-1"_s)));
    ASSERT_TRUE(invoice->writeField(1, Value(1e12)));
    auto status = std::make_shared<ValueObject>();
    status->insert(u"codigo"_s, 0);
    status->insert(u"detalle"_s, Value::null());
    ASSERT_TRUE(invoice->writeField(2, Value(status)));
    ASSERT_TRUE(invoice->writeField(3, Value(ObservableList::create({Value(line)}))));
    ASSERT_TRUE(invoice->writeField(4, Value::bytes(QByteArray(5000, '\x5A'))));

    // The samples include both ends of the integer range, a whole number too large for it, and the
    // non-finite doubles. The 300 accented letters take 600 UTF-8 bytes and the large byte array
    // 200000, so their length headers need two and three bytes. The invoice comes last and nests a
    // record within a collection within a record.
    const ValueList samples = {Value(), Value::null(), Value(true), Value(false), Value(0), Value(-268435456),
        Value(268435455), Value(4294967296.0), Value(std::numeric_limits<double>::quiet_NaN()),
        Value(std::numeric_limits<double>::infinity()), Value(0.1), Value(u"x"_s), Value(QString(300, u'é')),
        Value::date(1766700000000.0), Value::bytes({}), Value::bytes(QByteArray(200000, '\x01')), Value::list(),
        Value::list({Value::list({Value(1)}), Value::object()}), Value(status), Value(ObservableList::create()),
        Value(invoice)};
    for (const Value& sample : samples) {
        // NaN is not equal to itself, so this sample relies on deepEqual treating two NaN values
        // as a match.
        const Value back = decoded(encoded(sample));
        EXPECT_TRUE(deepEqual(back, sample))
            << sample.describe().left(200).toStdString() << " came back as " << back.describe().left(200).toStdString();
    }
}

TEST_F(Amf3Test, AValueThatContainsItselfIsWrittenButRefusedOnReading)
{
    // Values are shared, not collected: a cycle read from the network would never be freed.
    auto object = std::make_shared<ValueObject>();
    auto list = std::make_shared<ValueList>();
    list->push_back(Value(object));
    object->insert(u"self"_s, Value(list));
    // Writing ends because the object has its number before its members are written: it is object
    // 0 and the list is 1, so the inner occurrence becomes the reference 0A 00 instead of another
    // descent.
    const QByteArray bytes = encoded(Value(object));
    EXPECT_EQ(bytes.toHex(' '),
        Hand().b({0x0A, 0x0B, 0x01}).s("self").b({0x09, 0x03, 0x01, 0x0A, 0x00, 0x01}).bytes().toHex(' '));
    // The reference points at an object whose members are still being read, which is how a cycle
    // appears to the decoder. References to finished objects, as in the tests above, stay allowed.
    EXPECT_FALSE(Amf3::decode(bytes).ok());
    object->remove(u"self"); // break the cycle so that nothing leaks
}

// Malformed input: an error with a reason, never a crash or a read past the end.
struct MalformedCase
{
    const char* name;
    QByteArray bytes;
};

// Only the name is printed, since the bytes of one case run to several thousand.
void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.name;
}

class Amf3MalformedTest : public ::testing::TestWithParam<MalformedCase>
{
protected:
    void SetUp() override
    {
        // The record cases depend on this registration. Without it test.Invoice would decode as a
        // plain object that accepts any member, and a text for lines would be no error.
        ClassAliasRegistry::instance().registerClassAlias(
            remotingtest::invoiceClass().alias, &remotingtest::invoiceClass());
    }
    void TearDown() override { ClassAliasRegistry::instance().clear(); }
};

TEST_P(Amf3MalformedTest, IsRefusedWithAReason)
{
    DecodeLimits limits;
    // Far below the size of the one oversized case, yet well above the others, so those fail for
    // their own reason and not for their size.
    limits.maxPacketBytes = 4096;
    const auto result = Amf3::decode(GetParam().bytes, limits);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error().isEmpty());
    // Every prefix is refused as well, never read past its end.
    for (qsizetype n = 0; n < GetParam().bytes.size(); ++n)
        EXPECT_FALSE(Amf3::decode(QByteArrayView(GetParam().bytes).first(n), limits).ok());
}

// Builds depth arrays of one element each around a null, three bytes per level. At 65 levels that
// is 196 bytes, so the refusal comes from the depth and not from the packet limit.
QByteArray nested(int depth)
{
    QByteArray bytes;
    for (int i = 0; i < depth; ++i)
        bytes += hex("09 03 01");
    return bytes + hex("01");
}

// ArrayCountPastTheEnd claims 268435391 elements with one byte left, and VectorCountPastTheEnd
// claims four doubles but holds the bytes of one. In UndefinedObjectReference 0A 04 asks for
// object 2 when only 0 and 1 exist. LargerThanTheLimit has a correct length, CD 7D for 4990 bytes,
// so only the packet limit of 4096 refuses it.
INSTANTIATE_TEST_SUITE_P(Cases, Amf3MalformedTest,
    ::testing::Values(MalformedCase {"StringPastTheEnd", hex("06 09 61")},
        MalformedCase {"ByteArrayPastTheEnd", hex("0C 07 01")}, MalformedCase {"TruncatedInteger", hex("04 80 80")},
        MalformedCase {"TruncatedDouble", hex("05 3F F0 00")},
        MalformedCase {"ArrayCountPastTheEnd", hex("09 FF FF FF 7F 01")},
        MalformedCase {"VectorCountPastTheEnd", hex("0F 09 00 00 00 00 00 00 00 00 00")},
        MalformedCase {"TraitsCountPastTheEnd", hex("0A FF FF FF 73 01")},
        MalformedCase {"UndefinedStringReference", hex("06 02")},
        MalformedCase {
            "UndefinedStringReferenceInARecord", Hand().b({0x0A, 0x13}).s("test.Invoice").s("code").b({0x06, 0x7E})},
        MalformedCase {"UndefinedObjectReference", hex("09 05 01 0A 0B 01 01 0A 04")},
        MalformedCase {"UndefinedTraitReference", hex("0A 05")},
        MalformedCase {"ArrayContainingItself", hex("09 03 01 09 00")}, MalformedCase {"UnknownMarker", hex("12")},
        MalformedCase {"UnknownMarkerInAList", hex("09 03 01 FF")},
        MalformedCase {"UnknownExternalizableClass", Hand().b({0x0A, 0x07}).s("com.example.Ext").b({0x01})},
        MalformedCase {
            "CollectionWrappingNoArray", Hand().b({0x0A, 0x07}).s("flex.messaging.io.ArrayCollection").b({0x04, 0x01})},
        MalformedCase {
            "RecordFieldRefusingItsValue", Hand().b({0x0A, 0x13}).s("test.Invoice").s("lines").b({0x06}).s("no list")},
        MalformedCase {"DictionaryKeyOfAnotherKind", hex("11 03 00 0A 0B 01 01 03")},
        MalformedCase {"NestedTooDeep", nested(65)},
        MalformedCase {"LargerThanTheLimit", hex("0C CD 7D") + QByteArray(4990, '\x01')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Amf3Limits, NestingUpToTheLimitIsRead)
{
    // The counterpart of NestedTooDeep: 64 levels are still read under the default limits, which
    // places the boundary exactly between 64 and 65.
    EXPECT_TRUE(Amf3::decode(nested(64)).ok());
}

} // namespace
