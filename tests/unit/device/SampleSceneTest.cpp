/*
 * Holds the painted sample scene to its promises: the plain picture, the stated position of the
 * cheque, the blur and the exposure. A scene is painted for a size and a set of conditions, and
 * its pixels are then compared with a reference painting or sampled at computed points. Most of
 * the numbers follow from a drawing space of 1000 by 449 units that is stretched to the picture.
 * At 900x400 the plain cheque's left edge, at 40 units, therefore falls on x = 36.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/device/SampleScene.h"
#include <QFont>
#include <QPainter>

#include "platform/device/SyntheticCamera.h"

using platform::device::SampleScene;
using Conditions = SampleScene::Conditions;

namespace {

int grey(const QImage& picture, QPointF at)
{
    // The point is rounded to the nearest pixel and must lie within the picture, as
    // QImage::pixel() has no value to give outside it.
    return qGray(picture.pixel(at.toPoint()));
}

// The picture the synthetic camera painted itself before it filmed the scene, kept here as it was so
// that the plain scene can be held to it pixel for pixel.
QImage alwaysFilmed(QSize size)
{
    QImage scene(size, QImage::Format_RGB32); // BGRX in memory, as the frames carry it
    scene.fill(QColor(58, 52, 46));
    QPainter p(&scene);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are in units, not pixels. The two factors may differ: 900x400 gives
    // 0.9 across and about 0.891 down.
    p.scale(size.width() / 1000.0, size.height() / 449.0);
    // The cheque fills about the guide: a little inside the frame on every side.
    const QRectF cheque(40, 14, 920, 421);
    p.setPen(QPen(QColor(90, 110, 100), 2));
    p.setBrush(QColor(226, 240, 228));
    p.drawRoundedRect(cheque, 6, 6);
    p.save();
    // The slanted lines below start at x = 20, left of the cheque, and the last runs from 956 to
    // 996, past its right edge. The clip keeps them off the desk and the border.
    p.setClipRect(cheque.adjusted(4, 4, -4, -4));
    p.setPen(QPen(QColor(200, 222, 206), 1));
    for (int x = 20; x < 960; x += 24)
        p.drawLine(QPointF(x, 14), QPointF(x + 40, 435));
    // Takes back the clip and the pen. The paper-coloured brush was set before save() and so stays
    // in force.
    p.restore();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(20, 60, 40));
    p.drawText(QPointF(70, 70), QStringLiteral("BANCO OVRANA"));
    font.setPixelSize(20);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QPointF(70, 150), QStringLiteral("Páguese a la orden de:"));
    p.drawText(QPointF(70, 220), QStringLiteral("La cantidad de:"));
    p.drawText(QPointF(70, 340), QStringLiteral("Caracas, 26 de diciembre de 2026"));
    p.setPen(QPen(QColor(20, 60, 40), 1.5));
    p.drawLine(QPointF(300, 152), QPointF(920, 152));
    p.drawLine(QPointF(240, 222), QPointF(920, 222));
    p.drawLine(QPointF(600, 340), QPointF(920, 340));
    // Filled with the paper brush, so the box covers the slanted lines behind the amount.
    p.drawRect(QRectF(700, 40, 220, 50));
    font.setPixelSize(26);
    p.setFont(font);
    p.drawText(QRectF(700, 40, 220, 50), Qt::AlignCenter, QStringLiteral("Bs. 1.234,50"));
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(24);
    p.setFont(font);
    p.drawText(QPointF(120, 410), QStringLiteral("|:04570001|: 0012345678|| 00000042"));
    return scene;
}

TEST(SampleSceneTest, ThePlainConditionsPaintWhatTheCameraHasAlwaysFilmed)
{
    // 900x400 is a little wider in proportion than 1000 by 449, so unequal scaling is compared
    // too.
    for (const QSize size : {QSize(640, 287), QSize(900, 400), QSize(1346, 604), QSize(1920, 862)}) {
        const SampleScene scene = SampleScene::paint(size);
        EXPECT_EQ(scene.picture, alwaysFilmed(size)) << size.width();
        EXPECT_EQ(platform::device::SyntheticCamera::sampleCheque(size), alwaysFilmed(size)) << size.width();
        // Without a turn, the upright box around the cheque is the cheque itself.
        EXPECT_EQ(scene.bounds, scene.cheque);
    }
}

// What the scene says of where the cheque lies is what it painted: paper just inside each corner,
// desk just outside each side of the bounds.
TEST(SampleSceneTest, SaysWhereTheChequeTrulyLies)
{
    const Conditions plain;
    for (const Conditions& c : {plain, plain.moved(0.1, -0.05).scaled(0.7), plain.scaled(0.5).moved(-0.2, 0.2),
             plain.scaled(0.8).turned(3), plain.scaled(0.7).turned(-10), plain.scaled(0.7).turned(10).onClutter()}) {
        SCOPED_TRACE(testing::Message() << "moved " << c.shift.x() << "," << c.shift.y() << " scaled " << c.scale
                                        << " turned " << c.turnDegrees);
        const SampleScene scene = SampleScene::paint({900, 400}, c);
        ASSERT_EQ(scene.corners.size(), 4);
        const QPointF centre = scene.corners.boundingRect().center();
        for (const QPointF corner : scene.corners)
            EXPECT_GT(grey(scene.picture, corner + (centre - corner) * 0.05), 170) << "paper inside the corner";
        // The ratio in units, 920 to 421, is corrected for the unequal scaling: 828 to 375.1
        // pixels, about 2.208. The conditions tried here must leave it unchanged.
        EXPECT_NEAR(scene.cheque.width() / scene.cheque.height(), 920.0 / 421 * (900 / 1000.0) / (400 / 449.0), 1e-9);
        // The shift is a share of the picture's size, so 0.1 moves the centre from 450 to 540, and
        // -0.05 moves it from 200 to 180. Scaling and turning leave the centre in place.
        EXPECT_NEAR(scene.cheque.center().x(), 450 + c.shift.x() * 900, 1e-9);
        EXPECT_NEAR(scene.cheque.center().y(), 400 * (224.5 / 449) + c.shift.y() * 400, 1e-9);
        // With clutter, the ground beside the cheque need not be bare desk, so its grey says
        // nothing.
        if (c.cluttered)
            continue;
        const QRectF b = scene.bounds;
        // Three pixels out from the middle of each side. The bare desk has a grey of 53, below the
        // limit of 70.
        for (const QPointF outside : {QPointF(b.left() - 3, b.center().y()), QPointF(b.right() + 3, b.center().y()),
                 QPointF(b.center().x(), b.top() - 3), QPointF(b.center().x(), b.bottom() + 3)})
            if (scene.picture.rect().contains(outside.toPoint())) {
                EXPECT_LT(grey(scene.picture, outside), 70) << "desk outside the bounds";
            }
    }
    const SampleScene desk = SampleScene::paint({900, 400}, Conditions().withoutCheque());
    EXPECT_TRUE(desk.cheque.isEmpty() && desk.bounds.isEmpty() && desk.corners.isEmpty());
    EXPECT_EQ(desk.picture.pixel(450, 200), QColor(58, 52, 46).rgb());
}

// The blur is a Gaussian of the given sigma in the picture's pixels: a sharp edge then rises from 10 % to
// 90 % of its step over 2.56 sigma. Measured across the cheque's left edge, on a row clear of print.
TEST(SampleSceneTest, BlursByTheSigmaGivenInPixels)
{
    // Counts the pixels between the first to reach 10 % of the step from desk to paper and the
    // first to reach 90 %. The edge lies at x = 36, so the samples at 15 and 70 are far enough
    // away to give the unblurred levels.
    const auto rise = [](double sigma) {
        const QImage picture = SampleScene::paint({900, 400}, Conditions().blurred(sigma)).picture;
        const int y = 230;
        const int desk = qGray(picture.pixel(15, y));
        const int paper = qGray(picture.pixel(70, y));
        const auto reaches = [&](double share) {
            int x = 15;
            // The limit of 70 ends the search even if the level is never reached.
            while (x < 70 && qGray(picture.pixel(x, y)) < desk + share * (paper - desk))
                ++x;
            return x;
        };
        return reaches(0.9) - reaches(0.1);
    };
    // Even a sharp edge takes a few pixels, because the border, with a grey of 101, lies between
    // desk and paper.
    EXPECT_LE(rise(0), 3);
    for (const double sigma : {2.0, 4.0})
        EXPECT_NEAR(rise(sigma), 2.56 * sigma, 0.25 * 2.56 * sigma) << sigma;
}

TEST(SampleSceneTest, ExposesEveryChannelByPowersOfTwoAndClips)
{
    const QPoint desk(5, 200);
    const QPoint paper(450, 200);
    const QColor plain = SampleScene::paint({900, 400}).picture.pixelColor(paper);
    // Makes sure that one stop up goes beyond 255, as a green above 200 doubles to more than 400.
    ASSERT_GT(plain.green(), 200);
    struct Case
    {
        double stops;
        QColor desk;
    };
    // The desk is (58, 52, 46). One stop down halves it to (29, 26, 23), and two stops give (14.5,
    // 13, 11.5), rounded to (15, 13, 12). One stop up doubles it without clipping.
    for (const Case& c :
        {Case {-1, QColor(29, 26, 23)}, Case {-2, QColor(15, 13, 12)}, Case {1, QColor(116, 104, 92)}}) {
        const QImage picture = SampleScene::paint({900, 400}, Conditions().exposed(c.stops)).picture;
        EXPECT_EQ(picture.pixelColor(desk), c.desk) << c.stops;
        const long green = c.stops > 0 ? 255 : std::lround(plain.green() * std::exp2(c.stops));
        EXPECT_EQ(picture.pixelColor(paper).green(), green) << c.stops << (c.stops > 0 ? ": clipped" : "");
    }
}

TEST(SampleSceneTest, AnEmptySizePaintsNothing)
{
    // One side of zero is enough to make the size empty, and the turn, blur and exposure must cope
    // with having no picture.
    const SampleScene scene = SampleScene::paint({0, 400}, Conditions().turned(3).blurred(2).exposed(1));
    EXPECT_TRUE(scene.picture.isNull());
    EXPECT_TRUE(scene.bounds.isEmpty());
}

} // namespace
