/*
 * Checks the conversion between layout units and pixels for three density classes, and how a
 * screen's dpi is sorted into one of them.
 */
#include <gtest/gtest.h>

#include "platform/ui/LayoutUnits.h"

using platform::ui::DensityClass;
using platform::ui::LayoutUnits;

namespace {

struct UnitsCase
{
    DensityClass device;
    double scale;
    QSize popUpPixels; // 400 x 216 layout units
};

class LayoutUnitsTest : public ::testing::TestWithParam<UnitsCase>
{ };

TEST_P(LayoutUnitsTest, ScalesAuthoringUnitsToTheDeviceClass)
{
    const UnitsCase c = GetParam();
    // The scale is the device density divided by the authoring density: 160 / 320 gives 0.5, so
    // 400 x 216 units become 200 x 108 pixels.
    const LayoutUnits units(320, c.device);
    EXPECT_DOUBLE_EQ(units.scale(), c.scale);
    EXPECT_EQ(units.toPixels(QSizeF(400, 216)), c.popUpPixels);
    EXPECT_DOUBLE_EQ(units.toUnits(c.popUpPixels.width()), 400);
}

INSTANTIATE_TEST_SUITE_P(Densities, LayoutUnitsTest,
    ::testing::Values(UnitsCase {DensityClass::Dpi160, 0.5, {200, 108}},
        UnitsCase {DensityClass::Dpi240, 0.75, {300, 162}}, UnitsCase {DensityClass::Dpi320, 1.0, {400, 216}}));

TEST(LayoutUnitsTest, WithoutAnAuthoringDensityNothingIsScaled)
{
    // Zero means no authoring density, and the scale falls back to 1.0.
    EXPECT_DOUBLE_EQ(LayoutUnits(0, DensityClass::Dpi160).scale(), 1.0);
}

TEST(DensityClassTest, ScreensFallIntoTheirClass)
{
    // The limits are 200 and 280, each belonging to the higher class. Densities outside the named
    // range take the nearest class, as 96 and 480 show.
    EXPECT_EQ(platform::ui::densityClassFor(96), DensityClass::Dpi160);
    EXPECT_EQ(platform::ui::densityClassFor(199), DensityClass::Dpi160);
    EXPECT_EQ(platform::ui::densityClassFor(200), DensityClass::Dpi240);
    EXPECT_EQ(platform::ui::densityClassFor(279), DensityClass::Dpi240);
    EXPECT_EQ(platform::ui::densityClassFor(280), DensityClass::Dpi320);
    EXPECT_EQ(platform::ui::densityClassFor(480), DensityClass::Dpi320);
}

} // namespace
