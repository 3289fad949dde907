/*
 * Draws the picture skins and the sign-in background for real and holds the result against the
 * embedded PNGs. Buttons and images are built inside a UiHarness for a device of a chosen density,
 * then grabbed as pixels or asked which file they show. The parameterised suite gets a fresh skin
 * for each density from the factory in its case, while the single tests cover the PNG reader, the
 * pixmap cache and the background. QPixmapCache belongs to the whole process, so tests that depend
 * on what has been decoded clear it first.
 */
#include <functional>
#include <memory>
#include <vector>

#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/PictureSource.h"
#include "skins/Assets.h"
#include "skins/LoginBackground.h"
#include "skins/SkinButton.h"
#include "skins/SkinButtonAceptarPeq.h"
#include "skins/SkinButtonCortar.h"
#include "skins/SkinButtonDeshacer.h"
#include "skins/SkinButtonEnfocar.h"
#include "skins/SkinButtonEnviar.h"
#include "skins/SkinButtonSiguiente.h"
#include "skins/SkinButtonTomar.h"
#include "support/UiHarness.h"

using namespace Qt::StringLiterals;
using platform::ui::Button;
using platform::ui::ButtonSkin;
using platform::ui::DensityClass;
using platform::ui::DeviceProfile;

namespace {

// The densities the loops below run through. Their numbers are part of the asset names, which
// picture() and savedLoginBackground() build with dpiOf.
constexpr DensityClass allDensities[] = {DensityClass::Dpi160, DensityClass::Dpi240, DensityClass::Dpi320};

// One skin class and the file name stem its pictures share. The case holds a factory and not a
// skin, because a button takes over the skin it is given and the test needs a new one for each
// density.
struct SkinCase
{
    const char* skin;
    std::function<std::unique_ptr<PictureButtonSkin>()> make;
    const char* stem;
};

// GoogleTest finds this by argument-dependent lookup and prints the skin's name in its messages;
// without it a case would show as raw bytes.
void PrintTo(const SkinCase& c, std::ostream* os)
{
    *os << c.skin;
}

// Lets different skin classes fit the one field of SkinCase: the lambda returns a
// unique_ptr<Skin>, and std::function converts it to the base class pointer.
template <typename Skin> std::function<std::unique_ptr<PictureButtonSkin>()> maker()
{
    return [] { return std::make_unique<Skin>(); };
}

// A skinned button shown in an application on a device of the given class.
struct SkinnedButton
{
    explicit SkinnedButton(DensityClass density, std::unique_ptr<PictureButtonSkin> skin)
        : ui(DeviceProfile {density, {480, 800}})
    {
        // Taken before the move below empties skin. It owns nothing and stays good only as long as
        // the button keeps this skin.
        skinRaw = skin.get();
        button = new Button(ui.app);
        button->setSkin(std::move(skin));
        // No layout sizes the button here, and its hint comes from the skin's picture, so the skin
        // has to be set before this line.
        button->resize(button->sizeHint());
        button->show();
    }
    // Asks the skin which file it shows at this device's density, so a test can compare paths
    // without looking at pixels.
    [[nodiscard]] QString showing() const { return skinRaw->source().path(ui.app->units().device()); }

    // Holds the application the button is created in; the two pointers below must not be used
    // after it is gone.
    UiHarness<> ui;
    PictureButtonSkin* skinRaw = nullptr;
    Button* button = nullptr;
};

// Joins stem, density and side into an asset path: "Enviar", Dpi240 and "_on" name the picture
// Enviar240_on.
QString picture(const char* stem, DensityClass d, const char* side)
{
    return Assets::path(
        QString(QString::fromLatin1(stem) + QString::number(platform::ui::dpiOf(d)) + QString::fromLatin1(side)));
}

class MultiDensitySkinTest : public ::testing::TestWithParam<SkinCase>
{ };

TEST_P(MultiDensitySkinTest, PressAndReleaseSwapTheDevicesOnAndOffPictures)
{
    const SkinCase c = GetParam();
    for (DensityClass d : allDensities) {
        // A new application, button and skin for each density, so no state is carried from one
        // round to the next.
        SkinnedButton b(d, c.make());
        QSignalSpy clicks(b.button, &QAbstractButton::clicked);
        // A skin on its own starts Disabled, so Up shows that the enabled button has already
        // passed its state on.
        EXPECT_EQ(b.skinRaw->currentState(), ButtonSkin::State::Up);
        EXPECT_EQ(b.showing(), picture(c.stem, d, "_on"));
        EXPECT_EQ(b.button->size(), b.skinRaw->upSource().pixmap(d).size()) << "sized by the device's picture";

        // Press and release are sent separately and not as one click, so that the Down state can
        // be seen in between.
        QTest::mousePress(b.button, Qt::LeftButton);
        EXPECT_EQ(b.skinRaw->currentState(), ButtonSkin::State::Down);
        EXPECT_EQ(b.showing(), picture(c.stem, d, "_off"));
        QTest::mouseRelease(b.button, Qt::LeftButton);
        EXPECT_EQ(b.showing(), picture(c.stem, d, "_on"));
        EXPECT_EQ(clicks.count(), 1) << "the click reaches the screen";
    }
}

// The stems do not follow the class names: SkinButton shows Aceptar and SkinButtonCortar shows
// ProcesarFoto. A skin added here also needs its stem in the list of the next test.
// SkinButtonAceptarPeq has a test of its own, since it shows the 160 pictures at every density.
INSTANTIATE_TEST_SUITE_P(Skins, MultiDensitySkinTest,
    ::testing::Values(SkinCase {"SkinButton", maker<SkinButton>(), "Aceptar"},
        SkinCase {"SkinButtonSiguiente", maker<SkinButtonSiguiente>(), "Siguiente"},
        SkinCase {"SkinButtonEnfocar", maker<SkinButtonEnfocar>(), "EnfoqueFoto"},
        SkinCase {"SkinButtonTomar", maker<SkinButtonTomar>(), "TomarFoto"},
        SkinCase {"SkinButtonCortar", maker<SkinButtonCortar>(), "ProcesarFoto"},
        SkinCase {"SkinButtonDeshacer", maker<SkinButtonDeshacer>(), "DeshacerFoto"},
        SkinCase {"SkinButtonEnviar", maker<SkinButtonEnviar>(), "Enviar"}));

TEST(SkinsTest, EveryPictureOfEveryDensityIsEmbeddedAndSizedForItsClass)
{
    for (const char* stem :
        {"Aceptar", "Siguiente", "EnfoqueFoto", "TomarFoto", "ProcesarFoto", "DeshacerFoto", "Enviar"}) {
        for (const char* side : {"_on", "_off"}) {
            // A picture that is not embedded loads as a null pixmap, whose size is empty. Twice
            // the density means exactly twice the pixels: Aceptar is 120 by 48 at 160, so it has
            // to be 240 by 96 at 320.
            const QSize s160 = platform::ui::loadPicture(picture(stem, DensityClass::Dpi160, side)).size();
            const QSize s320 = platform::ui::loadPicture(picture(stem, DensityClass::Dpi320, side)).size();
            EXPECT_FALSE(s160.isEmpty()) << stem << side;
            EXPECT_EQ(s320, s160 * 2) << stem << side;
        }
    }
    // These are whole names without an on and off pair, so it is enough that each one loads.
    for (const char* name :
        {"FondoLogin160", "FondoLogin240", "FondoLogin320", "LOGO_MIRELT_SMALL", "Logo_Ovrana", "LogoMovil160"})
        EXPECT_FALSE(platform::ui::loadPicture(Assets::path(QString::fromLatin1(name))).isNull()) << name;
}

// Walks the resource tree instead of a list of names, so a PNG added under :/assets is covered by
// the reader test without an edit here.
QStringList embeddedPngs()
{
    QStringList paths;
    for (QDirIterator it(u":/assets"_s, {u"*.png"_s}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        paths << it.next();
    return paths;
}

// The app reads its own PNGs with libpng, on the GUI thread or ahead on a worker; what it draws must be
// what Qt's reader would have given.
TEST(SkinsTest, EveryEmbeddedPngReadsAsQtsReaderReadsIt)
{
    const QStringList paths = embeddedPngs();
    // With an empty list the loops below would pass without reading anything.
    ASSERT_FALSE(paths.isEmpty());
    // The first round decodes on demand, the second after reading ahead. The cache is emptied
    // before each, because otherwise the second round would be handed the pixmaps of the first and
    // say nothing about reading ahead.
    for (const bool ahead : {false, true}) {
        QPixmapCache::clear();
        if (ahead)
            platform::ui::readAhead(paths + paths); // asked twice, read once
        for (const QString& path : paths) {
            const std::string what = path.toStdString() + (ahead ? " read ahead" : "");
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << what;
            const QByteArray data = file.readAll();
            QImage qts = QImage::fromData(data, "png");
            ASSERT_FALSE(qts.isNull()) << what;
            if (!ahead) {
                EXPECT_EQ(platform::ui::pictureSize(path), qts.size()) << what; // from the header, not decoded
            }
            // The app's own readers are called directly, one for pictures with an alpha channel
            // and one for those without. loadPicture gives a correct picture through Qt's reader
            // as well, so its result could not show that a file had been turned down by ours.
            QImage ours;
            const bool read = qts.hasAlphaChannel() ? platform::ui::readRgbaPng(data, &ours)
                                                    : platform::ui::readOpaqueRgbPng(data, &ours);
            EXPECT_TRUE(read) << what << " goes to Qt's reader";
            const QPixmap qtsPixmap = QPixmap::fromImage(qts);
            const QPixmap ourPixmap = platform::ui::loadPicture(path);
            // The alpha flag is compared by itself because the conversion below would hide a
            // difference in it. The conversion is needed since QImage's == also compares the
            // formats.
            EXPECT_EQ(ourPixmap.hasAlphaChannel(), qtsPixmap.hasAlphaChannel()) << what;
            EXPECT_EQ(ourPixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                qtsPixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied))
                << what;
        }
    }
}

// Reading ahead passes over what it cannot read on a worker; the picture is then read when drawn.
TEST(SkinsTest, APictureNotReadAheadIsReadWhenDrawn)
{
    QPixmapCache::clear();
    const QString logo = Assets::path(u"Logo_Ovrana");
    const QSize size = platform::ui::loadPicture(logo).size(); // decoded: not read again
    // The list mixes a path that does not exist, a path that is no .png, a picture already decoded
    // and an empty path. None of them may disturb the loads that follow.
    platform::ui::readAhead({u":/assets/NoSuchPicture.png"_s, u":/assets/assets.qrc"_s, logo, QString()});
    EXPECT_TRUE(platform::ui::loadPicture(u":/assets/NoSuchPicture.png"_s).isNull());
    EXPECT_EQ(platform::ui::loadPicture(logo).size(), size);
}

// The largest difference of any channel of any pixel; -1 when the sizes differ.
int largestChannelDifference(const QImage& a, const QImage& b)
{
    // The loops below index both images by the size of the first, so images of unequal size have
    // to leave here.
    if (a.size() != b.size())
        return -1;
    // RGB32 stores each pixel in four bytes, which the casts to QRgb rely on. Alpha plays no part
    // in the comparison.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            // Keeps the worst channel seen so far: pixels of 10, 20, 30 and 12, 20, 25 differ by
            // 2, 0 and 5, which gives 5.
            largest = std::max({largest, std::abs(qRed(p[col]) - qRed(q[col])),
                std::abs(qGreen(p[col]) - qGreen(q[col])), std::abs(qBlue(p[col]) - qBlue(q[col]))});
        }
    }
    return largest;
}

// The stored artwork the drawn background is measured against. It is null when no picture of that
// name is embedded.
QImage savedLoginBackground(DensityClass d)
{
    return platform::ui::loadPicture(Assets::path(QString(u"FondoLogin" + QString::number(platform::ui::dpiOf(d)))))
        .toImage();
}

// Parts a repaint may cover, as under a field being typed in: across a ring, under the sign-in form's
// user name field (clear of the rings), and along the outer ring's top edge.
std::vector<QRect> repaintedParts(const QSize& size)
{
    // For 480 by 800, ringTop is 720 - 360 = 360, and the parts are 240 by 40 at (160, 533), 330
    // by 72 at (75, 252) and 240 by 6 at (240, 352).
    const int w = size.width();
    const int h = size.height();
    const int ringTop = static_cast<int>(h * 0.9 - w * 0.75);
    // Each product is taken before its division, since 75 / 480 alone would be 0 in whole numbers.
    return {QRect(w / 3, h * 2 / 3, w / 2, 40), QRect(w * 75 / 480, h * 252 / 800, w * 330 / 480, h * 72 / 800),
        QRect(w / 2, ringTop - 8, w / 2, 6)};
}

// The screens draw the background as they paint; what shows must be the artwork saved per density,
// wherever a repaint leaves parts of it out.
TEST(SkinsTest, TheDrawnLoginBackgroundIsThePictureOfItsDensity)
{
    for (DensityClass d : allDensities) {
        const QImage saved = savedLoginBackground(d);
        ASSERT_FALSE(saved.isNull());
        // QImage leaves new pixels uninitialised, so the full paint has to cover all of them.
        QImage drawn(saved.size(), QImage::Format_RGB32);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&drawn);
            paintLoginBackground(painter, saved.size(), QRectF(drawn.rect()));
        }
        EXPECT_LE(largestChannelDifference(drawn, saved), 1) << dpiOf(d);
        for (const QRect& part : repaintedParts(saved.size())) {
            // Black wipes out the earlier drawing; otherwise a spot left out by the partial paint
            // would still show the right pixels from before.
            drawn.fill(Qt::black);
            QPainter painter(&drawn);
            painter.setClipRect(part);
            paintLoginBackground(painter, saved.size(), QRectF(part));
            painter.end();
            EXPECT_LE(largestChannelDifference(drawn.copy(part), saved.copy(part)), 1) << dpiOf(d) << " " << part.y();
        }
    }
}

// On a screen, drawn as it shows and, once drawn whole again, from the copy it then keeps.
TEST(SkinsTest, TheLoginBackgroundOnAScreenIsThePictureOfItsDensity)
{
    for (DensityClass d : allDensities) {
        const QImage saved = savedLoginBackground(d);
        // The screen is exactly as large as the artwork, so Cover has nothing to scale or crop and
        // pixels can be compared one to one.
        UiHarness<> ui(DeviceProfile {d, saved.size()});
        auto* background = new platform::ui::Image(Assets::loginBackground(), ui.app);
        background->setFillMode(platform::ui::Image::FillMode::Cover);
        EXPECT_EQ(background->sizeHint(), saved.size()) << dpiOf(d);
        background->setGeometry(QRect(QPoint(0, 0), saved.size()));
        background->show();
        // In each round the whole image is grabbed before its parts, so the parts are repainted
        // once after the first whole drawing and once after the second.
        for (const char* round : {"first", "again"}) {
            EXPECT_LE(largestChannelDifference(background->grab().toImage(), saved), 1) << dpiOf(d) << round;
            for (const QRect& part : repaintedParts(saved.size())) {
                const QImage repainted = background->grab(part).toImage();
                EXPECT_LE(largestChannelDifference(repainted, saved.copy(part)), 1) << dpiOf(d) << round << part.y();
            }
        }
        // The source can also be turned into a pixmap without a widget, and that has to give the
        // same picture.
        EXPECT_LE(largestChannelDifference(Assets::loginBackground().pixmap(d).toImage(), saved), 1) << dpiOf(d);
    }
}

// Drawn inside a window at an offset, a repaint of a part still finds the rings where they are.
TEST(SkinsTest, ARepaintedPartOfTheLoginBackgroundLiesWhereTheWindowShowsIt)
{
    const QImage saved = savedLoginBackground(DensityClass::Dpi240);
    // The extra 30 by 20 leaves room for the offset of 17 by 11, so the whole image stays inside
    // the window.
    UiHarness<> ui(DeviceProfile {DensityClass::Dpi240, saved.size() + QSize(30, 20)});
    auto* background = new platform::ui::Image(Assets::loginBackground(), ui.app);
    const QPoint offset(17, 11);
    background->setGeometry(QRect(offset, saved.size()));
    background->show();
    for (const QRect& part : repaintedParts(saved.size())) {
        // The grab is in window coordinates and the artwork in the image's own. Painting that
        // mixed up the two would be out by the offset.
        const QPoint inWindow = background->mapTo(background->window(), part.topLeft());
        const QImage repainted = background->window()->grab(QRect(inWindow, part.size())).toImage();
        EXPECT_LE(largestChannelDifference(repainted, saved.copy(part)), 1) << part.y();
    }
}

TEST(SkinsTest, TheDrawnLoginBackgroundCoversAScreenOfAnotherShape)
{
    UiHarness<> ui(DeviceProfile {DensityClass::Dpi240, {800, 480}});
    auto* background = new platform::ui::Image(Assets::loginBackground(), ui.app);
    background->setFillMode(platform::ui::Image::FillMode::Cover);
    background->setGeometry(0, 0, 800, 480);
    background->show();
    const QImage shown = background->grab().toImage();
    // Enlarged to the width and cropped evenly top and bottom.
    const QImage saved = platform::ui::loadPicture(Assets::path(u"FondoLogin240")).toImage();
    // Cover takes the larger ratio: 800 / 480 turns 480 by 800 into 800 by 1333, and (1333 - 480)
    // / 2 leaves 426 rows off the top. The smaller ratio, 480 / 800, would fill only 288 of the
    // 800 columns.
    const QImage expected
        = saved.scaled(800, 1333, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).copy(0, 426, 800, 480);
    // A crop off by a sixth of the height differs by 37 and more.
    EXPECT_LE(largestChannelDifference(shown, expected), 2);
}

TEST(SkinsTest, TheSmallAcceptShowsItsOneSizeOnEveryDevice)
{
    // This skin names the 160 pictures whatever the device, so the button keeps its 120 by 48
    // pixels even at 320.
    for (DensityClass d : allDensities) {
        SkinnedButton b(d, std::make_unique<SkinButtonAceptarPeq>());
        EXPECT_EQ(b.showing(), Assets::path(u"Aceptar160_on"));
        QTest::mousePress(b.button, Qt::LeftButton);
        EXPECT_EQ(b.showing(), Assets::path(u"Aceptar160_off"));
        QTest::mouseRelease(b.button, Qt::LeftButton);
        EXPECT_EQ(b.showing(), Assets::path(u"Aceptar160_on"));
        EXPECT_EQ(b.button->size(), QSize(120, 48));
    }
}

TEST(SkinsTest, ACaptionDoesNotAppear)
{
    SkinnedButton b(DensityClass::Dpi240, std::make_unique<SkinButtonSiguiente>());
    const QImage bare = b.button->grab().toImage();
    b.button->setText(QStringLiteral("Siguiente paso"));
    const QImage captioned = b.button->grab().toImage();
    EXPECT_EQ(bare, captioned);
    // Two blank grabs would be equal as well, so the pressed picture has to differ to prove that
    // the grabs show the skin.
    QTest::mousePress(b.button, Qt::LeftButton);
    EXPECT_NE(b.button->grab().toImage(), bare) << "the pressed picture is drawn";
    QTest::mouseRelease(b.button, Qt::LeftButton);
}

TEST(SkinsTest, PicturesAreDecodedOnlyWhenFirstDrawn)
{
    // An earlier test may have left this picture decoded in the cache.
    QPixmapCache::clear();
    UiHarness<> ui(DeviceProfile {DensityClass::Dpi240, {480, 800}});
    auto* button = new Button(ui.app);
    button->setSkinClass<SkinButtonEnviar>();
    button->resize(button->sizeHint());
    // Decoded pictures are cached under their resource path, which is the key the lookups below
    // use.
    const QString up = picture("Enviar", DensityClass::Dpi240, "_on");
    QPixmap cached;
    EXPECT_EQ(button->size(), QSize(180, 72)) << "sized from the picture's header";
    EXPECT_FALSE(QPixmapCache::find(up, &cached)) << "not decoded before it shows";
    button->show();
    // Renders the button at once, without waiting for a paint event. Only the up picture is needed
    // for that, so the pressed one stays undecoded.
    button->grab();
    EXPECT_TRUE(QPixmapCache::find(up, &cached));
    EXPECT_FALSE(QPixmapCache::find(picture("Enviar", DensityClass::Dpi240, "_off"), &cached));
}

TEST(SkinsTest, DisabledAndOverBringBackThePictureTheSkinStartedWith)
{
    SkinButtonEnviar fresh;
    EXPECT_EQ(fresh.currentState(), ButtonSkin::State::Disabled) << "a skin starts disabled";

    SkinnedButton b(DensityClass::Dpi320, std::make_unique<SkinButtonEnviar>());
    QTest::mousePress(b.button, Qt::LeftButton);
    // Qt disables children along with their parent, so the button learns of this while it is still
    // held down, and its skin has to leave Down for Disabled.
    b.ui.app->setEnabled(false); // the screen holding the button is disabled, as during a sign-in
    EXPECT_EQ(b.skinRaw->currentState(), ButtonSkin::State::Disabled);
    EXPECT_EQ(b.showing(), picture("Enviar", DensityClass::Dpi320, "_on"));
    b.ui.app->setEnabled(true);
    EXPECT_EQ(b.skinRaw->currentState(), ButtonSkin::State::Up);
    // Down comes first so that Over has to change the picture; from Up the "_on" picture would be
    // showing already.
    b.skinRaw->setCurrentState(ButtonSkin::State::Down);
    b.skinRaw->setCurrentState(ButtonSkin::State::Over);
    EXPECT_EQ(b.showing(), picture("Enviar", DensityClass::Dpi320, "_on"));
}

} // namespace
