/*
 * Follows a picture from the take through the cut to the encoded JPEG of a side. setTaken() must
 * come before cut(), and cut() before encode(), which also scales the crop. The tests watch which
 * of these steps replaces the crop, the cut picture or a side's file.
 */
#include <QImage>

#include <gtest/gtest.h>

#include "views/capture/SidePictures.h"

namespace {

using Side = SidePictures::Side;

QImage taken()
{
    QImage picture(900, 400, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(20, 120, 40));
    return picture;
}

TEST(SidePictures, NothingIsCutBeforeATakeOrForLessThanOneByOne)
{
    SidePictures p;
    EXPECT_FALSE(p.cut(QRect(31, 10, 838, 380)));
    p.setTaken(taken());
    // A width of 0 is refused and leaves no crop behind, while 1 by 1 is the smallest that passes.
    EXPECT_FALSE(p.cut(QRect(31, 10, 0, 380)));
    EXPECT_TRUE(p.crop().isNull());
    EXPECT_TRUE(p.cut(QRect(31, 10, 1, 1)));
    EXPECT_EQ(p.crop().size(), QSize(1, 1));
}

TEST(SidePictures, EachSideIsAJpegOf673By302WhateverTheCrop)
{
    // The crops are larger than the output, smaller, and a single pixel, so scaling is tried both
    // down and up.
    for (const QRect crop : {QRect(31, 10, 838, 380), QRect(0, 0, 200, 100), QRect(5, 5, 1, 1)}) {
        SidePictures p;
        p.setTaken(taken());
        ASSERT_TRUE(p.cut(crop));
        p.encode(Side::Back);
        EXPECT_FALSE(p.front());
        ASSERT_TRUE(p.back());
        EXPECT_EQ(QImage::fromData(*p.back(), "JPEG").size(), QSize(673, 302));
        EXPECT_EQ(p.crop().size(), QSize(673, 302)) << "the crop is replaced by its scaled copy";
    }
}

// Accepting a side untouched since its take keeps the file of the take; a new cut makes a new one.
TEST(SidePictures, OnlyANewCropIsEncodedAgain)
{
    SidePictures p;
    p.setTaken(taken());
    ASSERT_TRUE(p.cut(QRect(31, 10, 838, 380)));
    p.encode(Side::Front);
    // This copy shares its bytes with the side's file, so equal data pointers below mean that
    // nothing was encoded anew. It also keeps the old bytes alive, so a new file cannot land at
    // the same address.
    const QByteArray atTake = *p.front();
    p.encode(Side::Front);
    EXPECT_EQ(*p.front(), atTake);
    EXPECT_EQ(p.front()->constData(), atTake.constData()) << "the same bytes, not encoded again";

    // Encoding has shrunk the crop to 673 by 302, so a cut of 833 by 375 can only come from the
    // take itself.
    ASSERT_TRUE(p.cut(QRect(33, 12, 833, 375)));
    const QImage shown = p.preview();
    EXPECT_EQ(shown.size(), QSize(833, 375)) << "the preview shows the crop unscaled";
    EXPECT_EQ(p.front()->constData(), atTake.constData()) << "and changes no side's picture";
    p.encode(Side::Front);
    EXPECT_NE(p.front()->constData(), atTake.constData());

    p.dropPictures();
    EXPECT_FALSE(p.front() || p.back());
}

// What the side check looks at: the cut as it lies in the take, also once encoding has scaled the crop.
TEST(SidePictures, TheCutPictureIsTheUnscaledCut)
{
    SidePictures p;
    EXPECT_TRUE(p.cutPicture().isNull());
    p.setTaken(taken());
    ASSERT_TRUE(p.cut(QRect(31, 10, 838, 380)));
    p.encode(Side::Front);
    ASSERT_EQ(p.crop().size(), QSize(673, 302));
    // Compared pixel for pixel with the same rectangle copied from the take, so a scaled picture
    // would fail.
    EXPECT_EQ(p.cutPicture(), p.taken().copy(31, 10, 838, 380));
    p.setTaken(taken());
    EXPECT_TRUE(p.cutPicture().isNull()) << "a new take has no cut yet";
}

} // namespace
