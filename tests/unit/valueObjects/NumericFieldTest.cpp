/*
 * Pins down the rule for numeric fields: they start at 0, and a write is stored and announced only
 * when it moves the stored value by more than 0.0001. NaN and values that are not numbers are
 * ignored. The table plays write sequences on one cheque field, and the tests after it repeat the
 * rule on other records and through setValue(), then show that numbers add no validation messages.
 */
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "valueObjects/VOCheques.h"
#include "valueObjects/VODeposito.h"
#include "valueObjects/VORelacionCheque.h"

using namespace platform::model;
using namespace valueObjects;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A sequence of writes to one field. Distance is measured from the stored value, not from the last
// attempt: with 0.00005, 0.0001 and 0.00015 the first two are dropped against 0, and the third is
// stored with 0 as its old value.
struct NumericCase
{
    const char* name;
    std::vector<double> writes;
    double last; // what the field holds after the writes
    // Its length is also the expected number of events. Writing inf, inf, -inf, NaN gives {0,
    // inf}, as the repeated inf and the NaN announce nothing.
    std::vector<double> oldValues; // the old value of each announced change
};

void PrintTo(const NumericCase& c, std::ostream* os)
{
    *os << c.name;
}

// clang-format off
const NumericCase kNumeric[] = {
    {"tolerance_is_no_change", {0.0001}, 0.0, {}},
    {"just_past_the_tolerance", {0.0001, 0.00011}, 0.00011, {0.0}},
    {"one_then_one_and_a_tolerance", {1.0, 1.0001}, 1.0, {0.0}},
    {"small_steps_do_not_add_up", {0.00005, 0.0001, 0.00015}, 0.00015, {0.0}},
    {"nan_keeps_the_number", {25.5, nan}, 25.5, {0.0}},
    {"nan_into_a_new_record", {nan}, 0.0, {}},
    {"infinities", {inf, inf, -inf, nan}, -inf, {0.0, inf}},
    {"finite_over_infinity", {inf, 3.0}, 3.0, {0.0, inf}},
    {"minus_zero_is_zero", {-0.0}, 0.0, {}},
    {"count_one_then_one_again", {1.0, 1.0}, 1.0, {0.0}},
    {"negative_move", {10.0, 9.9}, 9.9, {0.0, 10.0}},
};
// clang-format on

class NumericFieldTest : public ::testing::TestWithParam<NumericCase>
{ };

TEST_P(NumericFieldTest, StoresAndAnnouncesOnlyAMoveBeyondTheTolerance)
{
    const NumericCase& c = GetParam();
    auto cheque = VOCheques::create();
    EXPECT_EQ(cheque->mo_cheq(), 0.0);
    EventLog log(*cheque);
    for (double v : c.writes)
        cheque->set_mo_cheq(v);
    EXPECT_EQ(cheque->mo_cheq(), c.last);
    // Has to be fatal, because the loop indexes the log by the expected count.
    ASSERT_EQ(log.events().size(), c.oldValues.size());
    for (std::size_t i = 0; i < c.oldValues.size(); ++i) {
        EXPECT_EQ(log.events()[i].property, QStringLiteral("mo_cheq"));
        EXPECT_EQ(log.events()[i].oldValue.toNumber(), c.oldValues[i]);
    }
    if (!log.events().empty()) {
        EXPECT_EQ(log.events().back().newValue.toNumber(), c.last);
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, NumericFieldTest, ::testing::ValuesIn(kNumeric),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NumericFieldsTest, EveryRecordWithNumbersFollowsTheRule)
{
    auto header = VODeposito::create();
    auto relation = VORelacionCheque::create();
    EXPECT_EQ(header->mo_chequs(), 0.0);
    EXPECT_EQ(header->ca_chequs(), 0.0);
    EXPECT_EQ(header->nu_seq_depost(), 0.0);
    EXPECT_EQ(relation->mo_monto_relacn(), 0.0);
    EXPECT_EQ(relation->nu_seq_cheq(), 0.0);

    EventLog log(*header);
    header->set_ca_chequs(1);
    header->set_ca_chequs(1);
    header->_model().setValue(u"mo_chequs", Value(0.00005));
    header->set_nu_seq_depost(nan);
    // Only the first write of 1 shows up: the repeat, the 0.00005 sent through setValue() and the
    // NaN all leave their fields as they were.
    EXPECT_EQ(log.names(), QStringList {QStringLiteral("ca_chequs")});
    EXPECT_EQ(header->mo_chequs(), 0.0);

    relation->_model().setValue(u"nu_seq_cheq", Value(0.00005));
    EXPECT_EQ(relation->nu_seq_cheq(), 0.0);
    // A value of another kind through the untyped path is not a number: ignored.
    relation->_model().setValue(u"nu_seq_cheq", Value(QStringLiteral("12")));
    EXPECT_EQ(relation->nu_seq_cheq(), 0.0);
}

TEST(NumericFieldsTest, NumbersNeverReachValidity)
{
    auto cheque = VOCheques::create();
    EntityMetadata& metadata = cheque->_model();
    const QStringList messages = texts(metadata.validationFailureMessages());
    EXPECT_EQ(messages.size(), 29);
    for (const char* numeric : {"nu_seq_cheq is required", "mo_cheq is required", "nu_seq_depost is required"})
        EXPECT_FALSE(messages.contains(QString::fromLatin1(numeric)));
    // Being listed as required is not enough to give a number a message: nu_seq_depost is in this
    // list, yet its text is absent above.
    EXPECT_TRUE(texts(metadata.getRequiredProperties()).contains(QStringLiteral("nu_seq_depost")));
    EXPECT_EQ(metadata.getPropertyValidationFailureMessages(u"mo_cheq"), metadata.getSourceProperties());
    EXPECT_EQ(metadata.getDependantInvalidConstraints(u"mo_cheq"), metadata.getSourceProperties());

    EventLog log(*cheque);
    cheque->set_mo_cheq(10);
    cheque->set_nu_seq_depost(4);
    // Exactly two events for two writes, so no validity change is announced along with them.
    EXPECT_EQ(log.names(), (QStringList {QStringLiteral("mo_cheq"), QStringLiteral("nu_seq_depost")}));
}

} // namespace
