#include <gtest/gtest.h>

#include "views/cheque/AmountRules.h"

using namespace Qt::StringLiterals;

namespace {

struct RuleCase
{
    const char16_t* text;
    const QString* message; // none: an amount
    double amount = 0;
};

// Each text meets the first rule it breaks; an amount reads as exactly what it says, to the cent.
TEST(AmountRulesTest, TheFirstRuleBrokenSaysWhatIsWrong)
{
    const QString& vacio = AmountRules::vacio;
    const QString& incorrecto = AmountRules::incorrecto;
    const QString& decimales = AmountRules::decimales;
    const QString& muyGrande = AmountRules::muyGrande;
    const QString& cero = AmountRules::mayorACero;
    const RuleCase cases[] = {
        {u"", &vacio},
        {u"1,2,3", &incorrecto},
        {u"1,234,567", &incorrecto}, // "1.234,567" typed: its period became a comma
        {u"12,3,", &incorrecto},
        {u"1,234", &decimales},
        {u"0,001", &decimales},
        {u"1234,567", &decimales},
        {u"1,2.34", &decimales}, // a pasted period left after the comma
        {u"12.34", &incorrecto}, // a period that groups nothing: digits that are no amount
        {u"1,.", &incorrecto},
        {u"1.2.3", &incorrecto},
        {u"0", &cero},
        {u"0,00", &cero},
        {u",", &cero},
        {u"00000000000000000000", &cero}, // zeros in front are no digits of the amount
        {u"12345678901234567890", &muyGrande},
        {u"99999999999999", &muyGrande},
        {u"10000000000000,00", &muyGrande},
        {u"9999999999999,99", nullptr, 9999999999999.99},
        {u"9.999.999.999.999,99", nullptr, 9999999999999.99},
        {u"00000001234,5", nullptr, 1234.5},
        {u"1234,5", nullptr, 1234.5},
        {u"1.234,50", nullptr, 1234.5},
        {u"1,23", nullptr, 1.23},
        {u"0,01", nullptr, 0.01},
        {u",5", nullptr, 0.5},
        {u"5,", nullptr, 5},
    };
    for (const RuleCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const auto problem = AmountRules::problem(text);
        if (c.message) {
            ASSERT_TRUE(problem.has_value());
            EXPECT_EQ(problem->toStdString(), c.message->toStdString());
            EXPECT_FALSE(AmountRules::amount(text).has_value());
            continue;
        }
        EXPECT_FALSE(problem.has_value()) << problem.value_or(QString()).toStdString();
        const auto amount = AmountRules::amount(text);
        ASSERT_TRUE(amount.has_value());
        EXPECT_EQ(*amount, c.amount);
        EXPECT_EQ(std::llround(*amount * 100), std::llround(c.amount * 100)) << "held to the cent";
    }
}

TEST(AmountRulesTest, TheLongestAmountFitsTheField)
{
    EXPECT_EQ(QStringView(u"9.999.999.999.999,99").size(), AmountRules::maxLength);
}

} // namespace
