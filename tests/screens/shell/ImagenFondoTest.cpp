/*
 * Compares two ways of painting the same panel: ImagenFondo, and the plain rounded rectangles of
 * paintAsRoundedRectangles as the reference. Both paint over copies of one noisy background, with
 * the same area, units and clip, and the results are compared channel by channel. The cases vary
 * density, panel size and the repainted region.
 */
#include <algorithm>
#include <cstdlib>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegion>

#include <gtest/gtest.h>

#include "platform/ui/LayoutUnits.h"
#include "skins/ImagenFondo.h"
#include "support/RoundedPanel.h"

using platform::ui::DensityClass;
using platform::ui::LayoutUnits;

namespace {

// A background of random pixels, so that no blending error hides in a flat colour.
QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on each run, so a failure can be repeated.
    QRandomGenerator random(26);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = random.generate() | 0xff000000U;
    }
    return image;
}

int largestChannelDifference(const QImage& a, const QImage& b)
{
    // Both images must have the same size, as the loops follow a alone. The result is the worst
    // single channel, not a sum: (10, 20, 30) against (12, 20, 29) gives 2.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = rowA[x];
            const QRgb q = rowB[x];
            largest = std::max(
                {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

struct PanelCase
{
    const char* name;
    DensityClass density;
    QSize units; // the panel's size in layout units
    QRegion exposed; // what a repaint reaches, in window pixels; empty: the whole window
};

void PrintTo(const PanelCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImagenFondoTest : public testing::TestWithParam<PanelCase>
{ };

TEST_P(ImagenFondoTest, ThePanelLeavesThePixelsOfItsRoundedRectangles)
{
    const PanelCase& c = GetParam();
    const LayoutUnits units(320, c.density);
    const QRect area(QPoint(7, 11), units.toPixels(QSizeF(c.units)));
    // The image is larger than the panel, leaving 7 pixels on the left, 11 above, 13 on the right
    // and 19 below, so that paint outside the area shows up as a difference.
    const QImage background = noise(area.size() + QSize(20, 30));
    QImage expected = background;
    QImage drawn = background;
    for (QImage* image : {&expected, &drawn}) {
        QPainter painter(image);
        // An empty region stands for no clip at all; set as a clip, it would let nothing be
        // painted.
        if (!c.exposed.isEmpty())
            painter.setClipRegion(c.exposed);
        if (image == &expected)
            paintAsRoundedRectangles(painter, area, units);
        else
            ImagenFondo().paintBackground(painter, area, units);
    }
    // One step per channel is allowed for rounding in the blending.
    EXPECT_LE(largestChannelDifference(expected, drawn), 1);
    // Without this, two painters that both drew nothing would pass as equal.
    EXPECT_NE(drawn, background) << "the panel is drawn";
}

// Two separate strips, so the clip is not a single rectangle: rows 40 to 111 and 150 to 221, with
// a gap that must stay untouched.
const QRegion underAField = QRegion(QRect(30, 40, 330, 72)) + QRegion(QRect(30, 150, 330, 72));

INSTANTIATE_TEST_SUITE_P(Panels, ImagenFondoTest,
    testing::Values(PanelCase {"SignInFormAt160", DensityClass::Dpi160, {520, 500}, {}},
        PanelCase {"SignInFormAt240", DensityClass::Dpi240, {520, 500}, {}},
        PanelCase {"SignInFormAt320", DensityClass::Dpi320, {520, 500}, {}},
        PanelCase {"WideAndLowAt240", DensityClass::Dpi240, {900, 150}, {}},
        PanelCase {"NoMiddleRowsAt240", DensityClass::Dpi240, {300, 70}, {}},
        PanelCase {"OddSizeAt160", DensityClass::Dpi160, {333, 461}, {}},
        PanelCase {"RepaintUnderTheFieldsAt240", DensityClass::Dpi240, {520, 500}, underAField},
        PanelCase {"RepaintAcrossABandAt320", DensityClass::Dpi320, {520, 500}, QRegion(QRect(0, 75, 600, 13))}),
    [](const testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.name); });

} // namespace
