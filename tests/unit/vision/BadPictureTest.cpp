#include <algorithm>

#include <gtest/gtest.h>

#include "Described.h"
#include "platform/device/SampleScene.h"
#include "platform/vision/ChequeEdges.h"
#include "platform/vision/SideCheck.h"

using platform::device::SampleScene;
using platform::vision::checkSide;
using platform::vision::ChequeEdges;
using platform::vision::findChequeEdges;
using Outcome = ChequeEdges::Outcome;

namespace {

QImage filled(QSize size, QImage::Format format, QColor colour)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

// Pictures the screen should never hand over, or hands over when the camera gave nothing: each gets
// a plain answer, never a crash.
TEST(BadPictureTest, EmptyTinyAndOddlyShapedPicturesGetAClearAnswer)
{
    struct Case
    {
        const char* name;
        QImage picture;
        Outcome edges;
        bool unreadable;
    };
    const Case cases[] = {
        {"null", QImage(), Outcome::NoPicture, true},
        {"one pixel", filled({1, 1}, QImage::Format_RGB32, Qt::white), Outcome::NoPicture, true},
        {"too narrow", filled({15, 400}, QImage::Format_RGB32, Qt::white), Outcome::NoPicture, true},
        {"too low", filled({400, 15}, QImage::Format_RGB32, Qt::white), Outcome::NoPicture, true},
        {"the smallest judged", filled({16, 16}, QImage::Format_RGB32, Qt::gray), Outcome::NoCheque, false},
        {"a tall strip", filled({20, 5000}, QImage::Format_RGB32, Qt::white), Outcome::NoCheque, false},
        {"a long strip", filled({20000, 16}, QImage::Format_RGB32, Qt::white), Outcome::NoCheque, false},
        // What the screen takes when the camera has sent no frame yet.
        {"a take without a frame", filled({900, 400}, QImage::Format_ARGB32_Premultiplied, Qt::transparent),
            Outcome::NoCheque, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChequeEdges edges = findChequeEdges(c.picture);
        EXPECT_EQ(edges.outcome, c.edges) << described(edges);
        EXPECT_TRUE(edges.bounds.isNull()) << described(edges);
        const auto check = checkSide(c.picture);
        EXPECT_EQ(check.unreadable, c.unreadable) << described(check);
        EXPECT_FALSE(check.passed()) << "an even picture has nothing sharp in it: " << described(check);
    }
}

// However the still's pixels are laid out, the same cheque is found in the same place.
TEST(BadPictureTest, EveryPixelLayoutGivesTheSameAnswer)
{
    const SampleScene scene = SampleScene::paint({901, 401});
    const ChequeEdges reference = findChequeEdges(scene.picture);
    ASSERT_TRUE(reference.found()) << described(reference);
    const QRect side = reference.bounds;
    ASSERT_TRUE(checkSide(scene.picture.copy(side)).passed());

    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
             QImage::Format_RGB888, QImage::Format_BGR888, QImage::Format_RGB16, QImage::Format_RGBA8888,
             QImage::Format_RGBA64, QImage::Format_Grayscale8, QImage::Format_Grayscale16, QImage::Format_Indexed8}) {
        SCOPED_TRACE(format);
        const QImage picture = scene.picture.convertToFormat(format);
        const ChequeEdges edges = findChequeEdges(picture);
        ASSERT_TRUE(edges.found()) << described(edges);
        EXPECT_LE((edges.bounds.topLeft() - reference.bounds.topLeft()).manhattanLength(), 2) << described(edges);
        EXPECT_LE((edges.bounds.bottomRight() - reference.bounds.bottomRight()).manhattanLength(), 2)
            << described(edges);
        EXPECT_TRUE(checkSide(picture.copy(side)).passed()) << described(checkSide(picture.copy(side)));
    }

    // One bit a pixel keeps little of a cheque; all that matters is a plain answer.
    const QImage mono = scene.picture.convertToFormat(QImage::Format_Mono);
    EXPECT_NE(findChequeEdges(mono).outcome, Outcome::NoPicture);
    EXPECT_FALSE(checkSide(mono.copy(side)).unreadable);
}

// A crop that reaches past the still (the screen copies it with transparent pixels there) counts the
// missing part as black desk.
TEST(BadPictureTest, ACropReachingPastTheStillCountsTheMissingPartAsBlackDesk)
{
    const SampleScene scene = SampleScene::paint({900, 400});
    const QRect crop(-419, 0, 838, 380); // its left half beyond the still
    QImage side = filled(crop.size(), QImage::Format_ARGB32_Premultiplied, Qt::transparent);
    const QImage inside = scene.picture.copy(crop.intersected(scene.picture.rect()))
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < inside.height(); ++y)
        std::copy_n(inside.constScanLine(y), inside.bytesPerLine(), side.scanLine(y) + side.bytesPerLine() / 2);

    const QRectF cheque = scene.cheque.intersected(QRectF(crop.intersected(scene.picture.rect())));
    const auto check = checkSide(side);
    EXPECT_NEAR(check.coverage, cheque.width() * cheque.height() / (crop.width() * crop.height()), 0.02)
        << described(check);
    EXPECT_TRUE(check.chequeTooSmall && check.tooDark && !check.unreadable) << described(check);
    EXPECT_NEAR(check.darkShare, 0.5, 0.01) << described(check);
}

} // namespace
