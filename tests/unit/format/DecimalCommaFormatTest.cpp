/*
 * Checks the writing and reading of numbers with a decimal comma and periods between groups of
 * three. One table is read from value to text, the other from text to value, and the last test
 * goes there and back. NaN stands for no number: it is written as empty text, and text that is
 * refused reads as NaN.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/format/DecimalCommaFormat.h"

using platform::format::DecimalCommaFormat;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct Written
{
    double value;
    const char16_t* text;
};

TEST(DecimalCommaFormatTest, WritesTwoDecimalsAfterACommaAndGroupsByThreesWithPeriods)
{
    // -0.001 rounds to zero and must lose its sign as well, giving "0,00" and not "-0,00".
    const Written cases[] = {
        {0, u"0,00"},
        {5, u"5,00"},
        {1.2, u"1,20"},
        {1.234, u"1,23"},
        {999, u"999,00"},
        {1000, u"1.000,00"},
        {1234.5, u"1.234,50"},
        {123456, u"123.456,00"},
        {1234567.5, u"1.234.567,50"}, // where Qt's es_ES writes "1234.567,50"
        {-1234.5, u"-1.234,50"},
        {-0.001, u"0,00"},
        {nan, u""},
        {std::numeric_limits<double>::infinity(), u""},
    };
    for (const Written& c : cases)
        EXPECT_EQ(DecimalCommaFormat::format(c.value), QString::fromUtf16(c.text)) << c.value;
}

TEST(DecimalCommaFormatTest, ReadsThatFormBackAndNothingElse)
{
    // Grouping is all or nothing: "1234,5" and "1.234,50" are read, but "1234.567,50" is refused.
    // Digits may be left out on one side of the comma, though not on both.
    const Written cases[] = {
        {1234.5, u"1.234,50"}, {1234567.5, u"1.234.567,50"}, {1234.5, u"1234,5"}, {1.23, u"1,23"}, {0, u"0"},
        {0, u"0,00"}, {0.5, u",5"}, {5, u"5,"}, {-1234.5, u"-1.234,50"},
        {1.234, u"1,234"}, // more decimals than it writes: read, and refused by the screen's own check
        {nan, u""}, {nan, u","}, {nan, u"-"}, {nan, u"1,2,3"}, {nan, u"12,3,"},
        {nan, u"12.34"}, // a period that groups no three digits
        {nan, u"1.2.3"}, {nan, u".123"}, {nan, u"1234.567,50"}, {nan, u"1 234"}, {nan, u" 12"}, {nan, u"abc"},
        {nan, u"1e5"}, {nan, u"+5"}, {nan, u"١٢"}, // digits of another script
    };
    for (const Written& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const double read = DecimalCommaFormat::parse(text);
        // NaN is unequal even to itself, so a refusal needs its own check.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(read)) << text.toStdString() << " read as " << read;
        else
            EXPECT_DOUBLE_EQ(read, c.value) << text.toStdString();
    }
}

TEST(DecimalCommaFormatTest, WhatItWritesItReadsBack)
{
    // The values have at most two decimals, because more would be rounded away in writing.
    // 98765432.1 goes through "98.765.432,10".
    for (double v : {0.0, 0.01, 12.34, 999.99, 1000.0, 98765432.1, -42.5})
        EXPECT_DOUBLE_EQ(DecimalCommaFormat::parse(DecimalCommaFormat::format(v)), v) << v;
}

} // namespace
