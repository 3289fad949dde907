/*
 * Checks Base64::encode against the RFC 4648 vectors and Qt's encoder, and Base64::decode both as
 * its inverse and on input that breaks the rules. Malformed input is expected to yield definite
 * bytes instead of an error, so the lenient table fixes the exact arithmetic. The text forms add a
 * UTF-8 step around the same two functions.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "com/crypto/Base64.h"

namespace {

struct Rfc4648Case
{
    const char* input;
    const char* encoded;
};

void PrintTo(const Rfc4648Case& c, std::ostream* os)
{
    *os << '"' << c.input << '"';
}

class Base64Rfc4648Test : public ::testing::TestWithParam<Rfc4648Case>
{ };

TEST_P(Base64Rfc4648Test, EncodesAndDecodesTheTestVector)
{
    const Rfc4648Case& c = GetParam();
    EXPECT_EQ(Base64::encode(QByteArray(c.input)), QString::fromLatin1(c.encoded));
    EXPECT_EQ(Base64::decode(QString::fromLatin1(c.encoded)), QByteArray(c.input));
}

INSTANTIATE_TEST_SUITE_P(Section10, Base64Rfc4648Test,
    ::testing::Values(Rfc4648Case {"", ""}, Rfc4648Case {"f", "Zg=="}, Rfc4648Case {"fo", "Zm8="},
        Rfc4648Case {"foo", "Zm9v"}, Rfc4648Case {"foob", "Zm9vYg=="}, Rfc4648Case {"fooba", "Zm9vYmE="},
        Rfc4648Case {"foobar", "Zm9vYmFy"}));

TEST(Base64Test, RemainingBytesCarryZeroBitsBeforeTheMarks)
{
    // The byte ff splits into 111111 and 11, the latter filled up to 110000: the values 63 and 48,
    // written as / and w.
    EXPECT_EQ(Base64::encode(QByteArray::fromHex("ff")), u"/w==");
    EXPECT_EQ(Base64::encode(QByteArray::fromHex("ffff")), u"//8=");
    EXPECT_EQ(Base64::encode(QByteArray::fromHex("ffffff")), u"////");
    EXPECT_EQ(Base64::encode(QByteArray::fromHex("00fbff")), u"APv/"); // both ends of the alphabet
}

TEST(Base64Test, RoundTripsEveryByteValue)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    // 37 leaves 1 when divided by 3, so the lengths 0, 37, 74 and on to 222 pass through the three
    // padding cases in turn.
    for (qsizetype n = 0; n <= all.size(); n += 37) {
        const QByteArray part = all.left(n);
        EXPECT_EQ(Base64::encode(part), QString::fromLatin1(part.toBase64())) << n;
        EXPECT_EQ(Base64::decode(Base64::encode(part)), part) << n;
    }
}

struct LenientCase
{
    const char* name;
    const char* input;
    const char* hex;
};

void PrintTo(const LenientCase& c, std::ostream* os)
{
    *os << c.name;
}

// The decoder does not validate; these are the bytes the gateway's decoder gives too.
class Base64LenientDecodeTest : public ::testing::TestWithParam<LenientCase>
{ };

TEST_P(Base64LenientDecodeTest, Decodes)
{
    const LenientCase& c = GetParam();
    EXPECT_EQ(Base64::decode(QString::fromLatin1(c.input)).toHex(), QByteArray(c.hex));
}

// Each group gives the low 24 bits of a << 18 | b << 12 | c << 6 | d, where a mark in the first
// two places counts as 64 and a foreign character as -1. AA-A is -1 << 6, hence ffffc0; =AAA is 64
// << 18, which lies above the 24 bits and leaves 000000. Missing characters at the end add zero
// bits but still yield three bytes.
INSTANTIATE_TEST_SUITE_P(Table, Base64LenientDecodeTest,
    ::testing::Values(LenientCase {"short_group_reads_as_zero", "Zg", "660000"},
        LenientCase {"three_char_group", "Zm9", "666f40"}, LenientCase {"one_char_group", "Z", "640000"},
        LenientCase {"third_mark_drops_two_bytes_whatever_the_fourth", "Zg=B", "66"},
        LenientCase {"pad_bits_ignored", "Zh==", "66"},
        LenientCase {"mark_in_first_place_enters_as_64", "=AAA", "000000"},
        LenientCase {"mark_in_second_place_enters_as_64", "A=AA", "040000"},
        LenientCase {"outside_alphabet_sets_high_bits_first", "-AAA", "fc0000"},
        LenientCase {"outside_alphabet_sets_high_bits_second", "A-AA", "fff000"},
        LenientCase {"outside_alphabet_sets_high_bits_third", "AA-A", "ffffc0"},
        LenientCase {"blank_shifts_the_groups", " Zm9v", "fd99bdbc0000"},
        LenientCase {"line_break_shifts_the_groups", "Zm9v\nYmFy", "666f6ffd8985c80000"},
        LenientCase {"marks_inside_the_text", "ZmE=Zg==", "666166"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Base64Test, UnitsOutsideAsciiAreOutsideTheAlphabet)
{
    // Cut to 7 bits, U+00C1 would be an A and give zeros. The result fc shows that it counts as -1
    // in the first place.
    EXPECT_EQ(Base64::decode(u"\u00C1AAA").toHex(), QByteArray("fc0000"));
    EXPECT_EQ(Base64::decode(u"\uFF21AAA").toHex(), QByteArray("fc0000")); // fullwidth A
}

// In the last input the units c1 and 9a join to 1 << 6 | 1a = 5a, which is Z, so the Base64
// decoder sees Zm9v.
TEST(Base64Test, TextFormsCodeUtf8AroundTheBytes)
{
    const QString text = QString::fromUtf8("año €");
    EXPECT_EQ(Base64::encodeText(text), QString::fromLatin1(text.toUtf8().toBase64()));
    EXPECT_EQ(Base64::decodeText(Base64::encodeText(text)), text);
    // The input goes through the UTF-8 decoder first: an overlong "Z" reads as "Z".
    EXPECT_EQ(Base64::decodeText(u"\u00C1\u009Am9v"), u"foo");
}

} // namespace
