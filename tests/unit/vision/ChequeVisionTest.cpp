#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Described.h"
#include "platform/device/SampleScene.h"
#include "platform/vision/ChequeEdges.h"
#include "platform/vision/SideCheck.h"

using platform::device::SampleScene;
using platform::vision::ChequeEdges;
using platform::vision::SideCheck;
using Outcome = ChequeEdges::Outcome;
using Conditions = SampleScene::Conditions;

namespace {

// The still as the capture screen takes it, and the crop its guide starts with.
const QSize still(900, 400);
const QRect guideCrop(31, 10, 838, 380);

enum Finding : unsigned { None = 0, Blurred = 1, Dark = 2, Bright = 4, Small = 8, AnyFinding = 16 };

unsigned findings(const SideCheck& c)
{
    return (c.blurred ? Blurred : None) | (c.tooDark ? Dark : None) | (c.tooBright ? Bright : None)
        | (c.chequeTooSmall ? Small : None);
}

// The side the clerk accepts: the found edges after the button, the guide's crop for a clerk who does
// not tap it, or, where nothing is found, the cheque trimmed by hand.
enum class Side { Found, Guide, ByHand };

struct Row
{
    const char* name;
    Conditions conditions;
    Outcome edges;
    Side side;
    std::optional<unsigned> expected; // the findings against the side; nullopt: not judged here
    QSize size = still;
};

const Conditions plain;

const Row rows[] = {
    // Clean sides: found, and nothing against them.
    {"Plain", plain, Outcome::Found, Side::Found, None},
    {"PlainInTheSmallestCameraMode", plain, Outcome::Found, Side::Found, None, {640, 287}},
    {"PlainInAFullCameraFrame", plain, Outcome::Found, Side::Found, None, {1920, 862}},
    {"MovedUpRight", plain.moved(0.08, -0.05).scaled(0.75), Outcome::Found, Side::Found, None},
    {"MovedDownLeft", plain.moved(-0.1, 0.08).scaled(0.7), Outcome::Found, Side::Found, None},
    {"Smaller", plain.scaled(0.6), Outcome::Found, Side::Found, None},
    {"TurnedBy3", plain.scaled(0.85).turned(3), Outcome::Found, Side::Found, None},
    {"TurnedByMinus3", plain.scaled(0.85).turned(-3), Outcome::Found, Side::Found, None},
    {"OnClutter", plain.scaled(0.7).onClutter(), Outcome::Found, Side::Found, None},
    {"OnClutterMovedAndTurned", plain.moved(-0.05, 0.04).scaled(0.7).turned(-3).onClutter(), Outcome::Found,
        Side::Found, None},
    {"OnClutterInALargeStill", plain.scaled(0.7).onClutter(), Outcome::Found, Side::Found, None, {2560, 1149}},
    {"DimButReadable", plain.exposed(-1), Outcome::Found, Side::Found, None},
    // Blurred and badly exposed sides: found all the same, and flagged for what is wrong only.
    {"BlurredBy1", plain.blurred(1), Outcome::Found, Side::Found, Blurred},
    {"BlurredBy2", plain.blurred(2), Outcome::Found, Side::Found, Blurred},
    {"BlurredBy3", plain.blurred(3), Outcome::Found, Side::Found, Blurred},
    {"BlurredBy4", plain.blurred(4), Outcome::Found, Side::Found, Blurred},
    {"BlurredBy1OnClutter", plain.scaled(0.7).onClutter().blurred(1), Outcome::Found, Side::Found, Blurred},
    {"BlurredBy2Moved", plain.moved(0.06, 0.05).scaled(0.8).blurred(2), Outcome::Found, Side::Found, Blurred},
    {"UnderExposedBy2", plain.exposed(-2), Outcome::Found, Side::Found, Dark},
    {"UnderExposedBy3", plain.exposed(-3), Outcome::Found, Side::Found, Dark},
    {"OverExposedBy1", plain.exposed(1), Outcome::Found, Side::Found, Bright},
    {"OverExposedBy2", plain.exposed(2), Outcome::Found, Side::Found, Bright},
    {"BlurredAndUnderExposed", plain.blurred(2).exposed(-2), Outcome::Found, Side::Found, Blurred | Dark},
    // Sent at 673 px wide, a cheque this small in the still is enlarged almost twice: soft.
    {"FarSmallerSoftOnceEnlarged", plain.scaled(0.45), Outcome::Found, Side::Found, Blurred},
    // The guide's crop around a cheque that does not fill it.
    {"SmallerInTheGuide", plain.scaled(0.6), Outcome::Found, Side::Guide, Small},
    {"MovedPartlyOutOfTheGuide", plain.moved(0.15, 0.1).scaled(0.8), Outcome::NoCheque, Side::Guide, Small},
    // Not found, with the reason.
    {"TurnedBy10", plain.scaled(0.7).turned(10), Outcome::Turned, Side::ByHand, std::nullopt},
    {"TurnedByMinus10", plain.scaled(0.7).turned(-10), Outcome::Turned, Side::ByHand, std::nullopt},
    {"UprightInAPortraitStill", plain, Outcome::Turned, Side::ByHand, std::nullopt, {449, 1000}},
    {"PartlyOutOfTheStill", plain.moved(0.3, 0).scaled(0.8), Outcome::NoCheque, Side::ByHand, std::nullopt},
    {"TheDeskAlone", plain.withoutCheque(), Outcome::NoCheque, Side::Guide, AnyFinding},
    {"TheClutteredDeskAlone", plain.onClutter().withoutCheque(), Outcome::NoCheque, Side::Guide, AnyFinding},
};

class ChequeVisionTest : public ::testing::TestWithParam<Row>
{ };

// Edges within 2 % of the cheque's true bounding rectangle, each edge measured against the
// rectangle's width (left, right) or height (top, bottom).
TEST_P(ChequeVisionTest, FindsTheEdgesAndFlagsTheSide)
{
    const Row& row = GetParam();
    const SampleScene scene = SampleScene::paint(row.size, row.conditions);
    const ChequeEdges edges = platform::vision::findChequeEdges(scene.picture);
    ASSERT_EQ(edges.outcome, row.edges) << described(edges);

    std::string errors;
    if (edges.found()) {
        const QRectF truth = scene.bounds;
        const QRectF found(edges.bounds);
        const double error[]
            = {(found.left() - truth.left()) / truth.width(), (found.right() - truth.right()) / truth.width(),
                (found.top() - truth.top()) / truth.height(), (found.bottom() - truth.bottom()) / truth.height()};
        for (const double e : error)
            EXPECT_LE(std::abs(e), 0.02) << described(edges) << " against " << described(truth);
        char text[96];
        std::snprintf(text, sizeof text, "left %+.2f%% right %+.2f%% top %+.2f%% bottom %+.2f%%", 100 * error[0],
            100 * error[1], 100 * error[2], 100 * error[3]);
        errors = text;
    }
    if (edges.outcome != Outcome::NoCheque && row.size.width() > row.size.height()) {
        EXPECT_NEAR(edges.turnDegrees, row.conditions.turnDegrees, 1.0) << "clockwise is positive, as painted";
    }

    if (!row.expected)
        return;
    const QRect crop = row.side == Side::Found ? edges.bounds
        : row.side == Side::Guide              ? QRect(guideCrop.x() * row.size.width() / still.width(),
                           guideCrop.y() * row.size.height() / still.height(), guideCrop.width() * row.size.width() / still.width(),
                           guideCrop.height() * row.size.height() / still.height())
                                               : scene.bounds.toAlignedRect();
    const SideCheck check = platform::vision::checkSide(scene.picture.copy(crop));
    if (*row.expected == AnyFinding)
        EXPECT_FALSE(check.passed()) << described(check);
    else
        EXPECT_EQ(findings(check), *row.expected) << described(check);
    std::printf("  %-28s %-52s %s\n", row.name, errors.c_str(), qPrintable(QDebug::toString(check)));
}

INSTANTIATE_TEST_SUITE_P(Conditions, ChequeVisionTest, ::testing::ValuesIn(rows),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The same take at a higher resolution (the lens as soft for its size) reads the same: the figures are
// taken at the size the side is sent at, not at the crop's.
TEST(SideCheckTest, TheFiguresDoNotDependOnTheCropsSize)
{
    const Conditions lens = plain.blurred(0.5);
    for (const Conditions& conditions :
        {lens, plain.blurred(1), plain.blurred(2), lens.exposed(-2), lens.scaled(0.6)}) {
        SideCheck reference;
        for (const double factor : {1.0, 1.5, 2.2}) {
            const auto sized = [factor](QSizeF size) { return (size * factor).toSize(); };
            const SampleScene scene
                = SampleScene::paint(sized(still), conditions.blurred(conditions.blurSigma * factor));
            const SideCheck check = platform::vision::checkSide(
                scene.picture.copy(QRect((QPointF(guideCrop.topLeft()) * factor).toPoint(), sized(guideCrop.size()))));
            if (factor == 1.0)
                reference = check;
            SCOPED_TRACE(described(reference) + " against " + described(check));
            EXPECT_EQ(findings(check), findings(reference)) << factor;
            EXPECT_NEAR(check.sharpness, reference.sharpness, 0.15 * reference.sharpness) << factor;
            EXPECT_NEAR(check.meanLuminance, reference.meanLuminance, 1) << factor;
            EXPECT_NEAR(check.coverage, reference.coverage, 0.01) << factor;
        }
    }
}

} // namespace
