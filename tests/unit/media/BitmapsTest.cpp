/*
 * Checks the bitmap helpers by drawing a picture whose colours tell where each part came from,
 * then probing single pixels after copying, scaling or stretching. The probes sit away from colour
 * borders where smoothing could blend them. Empty sizes and null images are tried beside the
 * normal cases.
 */
#include <gtest/gtest.h>

#include "platform/media/Bitmaps.h"

using namespace platform::media;

namespace {

// Left half red, right half blue, one row of green at the top.
QImage halves(QSize size)
{
    QImage img = newBitmap(size);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixelColor(x, y, y == 0 ? Qt::green : x < size.width() / 2 ? Qt::red : Qt::blue);
    return img;
}

TEST(BitmapsTest, ANewBitmapIsTransparentBlackAndAnEmptySizeGivesNone)
{
    const QImage b = newBitmap({3, 2});
    EXPECT_EQ(b.format(), bitmapFormat);
    EXPECT_EQ(b.pixel(2, 1), 0U);
    EXPECT_TRUE(newBitmap({0, 5}).isNull());
    EXPECT_TRUE(newBitmap({5, 0}).isNull());
}

TEST(BitmapsTest, CopyingARectangleTakesItsPixelsAndLeavesWhatIsOutsideTransparent)
{
    const QImage src = halves({10, 4});
    // The source changes colour at x = 5. Column 0 of the copy is source x = 4, still red, and
    // column 2 is x = 6, already blue.
    const QImage inside = copyPixels(src, QRect(4, 1, 3, 2));
    EXPECT_EQ(inside.size(), QSize(3, 2));
    EXPECT_EQ(inside.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(inside.pixelColor(2, 1), QColor(Qt::blue));

    // The rectangle runs past the source, whose last pixel is (9, 3). Copy pixel (1, 1) is exactly
    // that one, while (3, 3) would be (11, 5).
    const QImage over = copyPixels(src, QRect(8, 2, 4, 4));
    EXPECT_EQ(over.size(), QSize(4, 4));
    EXPECT_EQ(over.pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(over.pixel(3, 3), 0U) << "beyond the source";
    EXPECT_TRUE(copyPixels(src, QRect(0, 0, 0, 3)).isNull());
}

TEST(BitmapsTest, ScaledDrawingUsesIndependentFactorsAndKeepsWhereThingsAre)
{
    for (const QSize from : {QSize(838, 380), QSize(200, 100), QSize(1, 1), QSize(2000, 40)}) {
        const QImage scaled = drawScaled(halves(from), {673, 302});
        ASSERT_EQ(scaled.size(), QSize(673, 302)) << from.width() << "x" << from.height();
        EXPECT_EQ(scaled.format(), bitmapFormat);
        // A source one pixel wide has no left half, since 1 / 2 is 0, so the colour probes would
        // mean nothing.
        if (from.width() < 2)
            continue;
        // The halves meet near x = 336. Row 200 is well below the green band, which for a source
        // 40 high grows to about 7 rows.
        EXPECT_GT(scaled.pixelColor(100, 200).red(), 200) << "the left half stays left";
        EXPECT_GT(scaled.pixelColor(570, 200).blue(), 200) << "the right half stays right";
    }
    EXPECT_EQ(drawScaled(QImage(), {673, 302}).pixel(10, 10), 0U) << "nothing to draw: transparent";
    EXPECT_TRUE(drawScaled(halves({4, 4}), {0, 302}).isNull());
}

TEST(BitmapsTest, DrawingStretchesTheSourceOverTheTargetAndReportsWhatItCannotDraw)
{
    QImage target = newBitmap({40, 20});
    // A false result means success, as the function returns an error when there is one. The green
    // row of 10 becomes about 2 of 20, so row 15 shows the halves.
    EXPECT_FALSE(drawStretched(target, halves({1000, 10})));
    EXPECT_EQ(target.pixelColor(5, 15), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(35, 15), QColor(Qt::blue));

    const auto error = drawStretched(target, QImage());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->name, QStringLiteral("ArgumentError"));
    EXPECT_FALSE(error->message.isEmpty());
    EXPECT_EQ(target.pixelColor(5, 15), QColor(Qt::red)) << "what was drawn stays";
}

} // namespace
