/*
 * Checks a UTF-8 codec that works on single UTF-16 units, not on code points, and whose decoder
 * accepts any bytes. The first table runs both ways; the second only decodes, since its byte forms
 * are not what encode would write. Both tables use one case type, and textOf builds the expected
 * string without altering lone surrogates.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "com/crypto/Utf8.h"

namespace {

struct Utf8Case
{
    const char* name;
    std::u16string units;
    const char* hex;
};

void PrintTo(const Utf8Case& c, std::ostream* os)
{
    *os << c.name;
}

QString textOf(const std::u16string& units)
{
    return QStringView(units).toString(); // unit by unit, lone surrogates kept
}

// Both directions: encode gives the bytes, decode gives the units back.
class Utf8RoundTripTest : public ::testing::TestWithParam<Utf8Case>
{ };

TEST_P(Utf8RoundTripTest, EncodesUnitByUnitAndDecodesBack)
{
    const Utf8Case& c = GetParam();
    EXPECT_EQ(Utf8::encode(textOf(c.units)).toHex(), QByteArray(c.hex));
    EXPECT_EQ(Utf8::decode(QByteArray::fromHex(c.hex)), textOf(c.units));
}

// U+1F600 is the pair D83D DE00, and each half gets three bytes of its own, eda0bd and edb880,
// where standard UTF-8 has the four bytes f09f9880.
INSTANTIATE_TEST_SUITE_P(Table, Utf8RoundTripTest,
    ::testing::Values(Utf8Case {"empty", u"", ""}, Utf8Case {"ascii", u"Ab0", "416230"},
        Utf8Case {"nul", std::u16string(1, u'\0'), "00"}, Utf8Case {"n_tilde", u"\u00F1", "c3b1"},
        Utf8Case {"last_two_byte", u"\u07FF", "dfbf"}, Utf8Case {"first_three_byte", u"\u0800", "e0a080"},
        Utf8Case {"euro", u"\u20AC", "e282ac"},
        Utf8Case {"non_bmp_is_two_three_byte_forms", u"\U0001F600", "eda0bdedb880"},
        Utf8Case {"lone_high_surrogate", std::u16string(1, u'\xD83D'), "eda0bd"},
        Utf8Case {"lone_low_surrogate", std::u16string(1, u'\xDE00'), "edb880"},
        Utf8Case {"swapped_halves", std::u16string {u'\xDE00', u'\xD83D'}, "edb880eda0bd"},
        Utf8Case {"last_unit", u"\uFFFF", "efbfbf"},
        Utf8Case {"mixed", u"a\u00F1\u20AC\U0001F600z", "61c3b1e282aceda0bdedb8807a"}),
    [](const auto& info) { return std::string(info.param.name); });

// Decoding never validates: every byte sequence gives some text.
class Utf8LenientDecodeTest : public ::testing::TestWithParam<Utf8Case>
{ };

TEST_P(Utf8LenientDecodeTest, DecodesByTheLeadByteOnly)
{
    const Utf8Case& c = GetParam();
    EXPECT_EQ(Utf8::decode(QByteArray::fromHex(c.hex)), textOf(c.units));
}

// Missing bytes count as zero: ed alone gives d << 12, or D000. In f09f9880 the lead f0 takes just
// two more bytes, 1f << 6 | 18 = 07D8, and the leftover 80 opens a new form that yields a zero
// unit.
INSTANTIATE_TEST_SUITE_P(Table, Utf8LenientDecodeTest,
    ::testing::Values(Utf8Case {"truncated_two_byte", u"\u00C0", "c3"},
        Utf8Case {"stray_continuation_opens_three_bytes", u"\u0042", "804142"},
        Utf8Case {"truncated_three_byte", std::u16string(1, u'\xD000'), "ed"},
        Utf8Case {"overlong_two_byte", u"A", "c181"}, Utf8Case {"unchecked_continuation", u"\u00C1", "c341"},
        Utf8Case {"four_byte_lead_opens_three_bytes", std::u16string {u'\u07D8', u'\0'}, "f09f9880"},
        Utf8Case {"ff_lead", u"\uFFFF", "ffffff"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Test, ByteTextHeldAsUnitsDecodesLikeBytes)
{
    // fromLatin1 turns each byte into the unit of the same value, so both overloads of decode work
    // on the same numbers.
    const QByteArray bytes = QByteArray::fromHex("61c3b1e282aceda0bdedb880c3804142");
    EXPECT_EQ(Utf8::decode(QString::fromLatin1(bytes)), Utf8::decode(bytes));
}

} // namespace
