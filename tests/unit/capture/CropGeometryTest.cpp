/*
 * Checks the crop rectangle's arithmetic: the guide it starts from, the nudges that shrink it and
 * the found edges that replace it. The table test plays a list of nudges on one area and compares
 * edges and refusals, while the plain tests cover an area too small for the guide and fitTo().
 */
#include <vector>

#include <gtest/gtest.h>

#include "views/capture/CropGeometry.h"

namespace {

using Nudge = CropGeometry::Nudge;

struct NudgeCase
{
    const char* name;
    double w;
    double h;
    std::vector<Nudge> nudges;
    // The edges expected after all nudges. x2 and y2 lie just past the crop, so its width is x2 -
    // x1: 869 - 31 = 838.
    int x1, x2, y1, y2;
    int refused; // how many of the nudges changed nothing
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const NudgeCase& c, std::ostream* os)
{
    *os << c.name;
}

class CropGeometryTest : public ::testing::TestWithParam<NudgeCase>
{ };

TEST_P(CropGeometryTest, NudgesMoveOneEdgeInwardCutToWholeNumbersAndNeverBelowOneByOne)
{
    const NudgeCase& c = GetParam();
    CropGeometry g = CropGeometry::forArea(c.w, c.h);
    int refused = 0;
    for (Nudge n : c.nudges) {
        const CropGeometry before = g;
        if (!g.nudge(n)) {
            ++refused;
            EXPECT_EQ(g, before) << "a refused nudge changes nothing";
        }
    }
    EXPECT_EQ(g.sizeWidth, static_cast<int>(c.w));
    EXPECT_EQ(g.sizeHeight, static_cast<int>(c.h));
    EXPECT_EQ((std::vector {g.x1, g.x2, g.y1, g.y2}), (std::vector {c.x1, c.x2, c.y1, c.y2}));
    EXPECT_EQ(g.crop(), QRect(c.x1, c.y1, c.x2 - c.x1, c.y2 - c.y1));
    EXPECT_EQ(refused, c.refused);
}

// Derecha moves x1 by +2, Izquierda x2 by -3, Abajo y1 by +2 and Arriba y2 by -3. From 31, 869,
// 10, 390 one of each gives 33, 866, 12, 387.
const std::vector<Nudge> oneEach {Nudge::Derecha, Nudge::Izquierda, Nudge::Abajo, Nudge::Arriba};

// The guide lies 31 in from the sides and 10 from top and bottom. An area 65 wide leaves 31 to 34:
// a Derecha gives 33 to 34, one wide, and the next is refused, while an Izquierda would leave 0
// and is refused at once. The names become part of the test names, so they may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CropGeometryTest,
    ::testing::Values(NudgeCase {"900x400_at_the_guide", 900, 400, {}, 31, 869, 10, 390, 0},
        NudgeCase {"900x400_one_of_each", 900, 400, oneEach, 33, 866, 12, 387, 0},
        NudgeCase {"900x400_two_of_each", 900, 400,
            {Nudge::Derecha, Nudge::Izquierda, Nudge::Abajo, Nudge::Arriba, Nudge::Derecha, Nudge::Izquierda,
                Nudge::Abajo, Nudge::Arriba},
            35, 863, 14, 384, 0},
        NudgeCase {"four_derecha", 900, 400, {Nudge::Derecha, Nudge::Derecha, Nudge::Derecha, Nudge::Derecha}, 39, 869,
            10, 390, 0},
        // 838.5 wide between the guide's edges: the area is cut to 900 first, so the crop is 838.
        NudgeCase {"900_5_wide", 900.5, 400, {}, 31, 869, 10, 390, 0},
        NudgeCase {"a_1x1_crop_cannot_shrink", 63, 21, oneEach, 31, 32, 10, 11, 4},
        NudgeCase {"3_wide_takes_one_nudge_from_the_left", 65, 21, {Nudge::Derecha, Nudge::Derecha}, 33, 34, 10, 11, 1},
        NudgeCase {"3_wide_takes_none_from_the_right", 65, 21, {Nudge::Izquierda}, 31, 34, 10, 11, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CropGeometry, AnAreaTooSmallForTheGuideGivesAnEmptyCropThatNoNudgeChanges)
{
    // The guide's margins take 62 of the width and 20 of the height, more than 40 by 15 has.
    CropGeometry g = CropGeometry::forArea(40, 15);
    EXPECT_TRUE(g.crop().isEmpty());
    for (Nudge n : oneEach)
        EXPECT_FALSE(g.nudge(n));
}

// The found edges become the crop, kept inside the capture area; the nudges go on from there.
TEST(CropGeometry, FoundEdgesSetTheCropInsideTheArea)
{
    struct Case
    {
        const char* name;
        QRect found;
        bool fitted;
        QRect crop;
    };
    const CropGeometry guide = CropGeometry::forArea(900, 400);
    // The found rectangle is cut to the area: x from -20 to 380 becomes 0 to 380, and y from 100
    // to 500 becomes 100 to 400, so 380 by 300 is left. One wholly outside, or empty, is refused
    // and the guide's crop stays. The found edges may also lie outside the guide.
    for (const Case& c : {Case {"inside", {36, 12, 828, 376}, true, {36, 12, 828, 376}},
             Case {"wider_than_the_guide", {5, 3, 890, 395}, true, {5, 3, 890, 395}},
             Case {"over_the_left_and_bottom_edges", {-20, 100, 400, 400}, true, {0, 100, 380, 300}},
             Case {"the_whole_area", {0, 0, 900, 400}, true, {0, 0, 900, 400}},
             Case {"outside", {910, 10, 50, 50}, false, guide.crop()}, Case {"empty", {}, false, guide.crop()}}) {
        CropGeometry g = guide;
        EXPECT_EQ(g.fitTo(c.found), c.fitted) << c.name;
        EXPECT_EQ(g.crop(), c.crop) << c.name;
        EXPECT_EQ(g.sizeWidth, 900) << c.name;
    }
    CropGeometry g = guide;
    ASSERT_TRUE(g.fitTo({36, 12, 828, 376}));
    ASSERT_TRUE(g.nudge(Nudge::Derecha));
    // Derecha adds 2 to the left edge, 36 to 38, and the right edge stays, so the width falls from
    // 828 to 826.
    EXPECT_EQ(g.crop(), QRect(38, 12, 826, 376)) << "a nudge moves the found edge";
}

} // namespace
