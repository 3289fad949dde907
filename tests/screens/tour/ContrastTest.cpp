#include <iostream>
#include <map>

#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include "ScreenTour.h"
#include "comp/CustomPopComponent.h"
#include "platform/ui/BusyIndicator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Stage.h"
#include "support/Contrast.h"

namespace {

struct Measure
{
    QString what;
    double ratio;
    double needed;
};

// Large text (WCAG: 18 pt, or 14 pt bold, that is 24 and 18.67 CSS pixels) in the device's
// density-independent pixels, which are what a CSS pixel is on a phone.
bool isLarge(const QFont& font, double dpi)
{
    const double dp = font.pixelSize() * 160.0 / dpi;
    return dp >= 24 || (font.bold() && dp >= 18.66);
}

class Screen
{
public:
    Screen(platform::ui::Stage& stage, platform::ui::View& view)
        : m_stage(stage)
        , m_dpi(platform::ui::dpiOf(view.units().device()))
    {
        for (auto* popUp : view.findChildren<CustomPopComponent*>())
            if (popUp->isOpen() && popUp->isVisible())
                m_popUps.push_back(popUp);
    }

    // The pixels of a widget's area that the user sees: not those an open pop-up lies over, unless
    // the widget is in the pop-up.
    [[nodiscard]] QRegion seen(QWidget* w, const QRect& area) const
    {
        QRegion region(onStage(w, area));
        for (QWidget* popUp : m_popUps)
            if (!popUp->isAncestorOf(w))
                region -= QRect(popUp->mapTo(&m_stage, QPoint(0, 0)), popUp->size());
        return region;
    }

    // What lies behind a widget: the stage rendered with the widget's own drawing taken away.
    QImage without(const std::function<void()>& hide, const std::function<void()>& restore) const
    {
        hide();
        QImage shot = m_stage.grab().toImage();
        restore();
        return shot;
    }
    [[nodiscard]] QRect onStage(QWidget* w, const QRect& r) const
    {
        return {w->mapTo(&m_stage, r.topLeft()), r.size()};
    }
    [[nodiscard]] double dpi() const { return m_dpi; }

private:
    platform::ui::Stage& m_stage;
    double m_dpi;
    std::vector<QWidget*> m_popUps;
};

double worstOver(const QColor& colour, const QImage& picture, const QRegion& region)
{
    double worst = 21;
    for (const QRect& r : region)
        worst = std::min(worst, contrast::worstAgainst(colour, picture, r));
    return worst;
}

// Text drawn in one colour on the pixels behind it: its worst pixel counts.
Measure textOn(const Screen& screen, QWidget* w, const QColor& colour, const QRect& textRect, const QFont& font,
    const QString& what)
{
    QPalette saved = w->palette();
    const QImage behind = screen.without(
        [&] {
            QPalette clear = saved;
            for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Link})
                    clear.setColor(group, role, Qt::transparent);
            w->setPalette(clear);
        },
        [&] { w->setPalette(saved); });
    return {what, worstOver(colour, behind, screen.seen(w, textRect)), isLarge(font, screen.dpi()) ? 3.0 : 4.5};
}

QColor textColour(const QWidget* w)
{
    const auto group = w->isEnabled() ? QPalette::Active : QPalette::Disabled;
    return w->palette().color(group, w->foregroundRole());
}

// The word of a logo picture: the colour most of its opaque pixels right of the mark have, against
// the pixels it is drawn over.
std::optional<Measure> logoWord(const Screen& screen, platform::ui::Image* logo, const QString& what)
{
    const QImage picture = logo->picture().toImage().convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull())
        return std::nullopt;
    const QRect word(picture.width() * 30 / 100, 0, picture.width() * 70 / 100, picture.height() * 78 / 100);
    std::map<QRgb, int> counts;
    for (int y = word.top(); y <= word.bottom(); ++y)
        for (int x = word.left(); x <= word.right(); ++x)
            if (qAlpha(picture.pixel(x, y)) == 255)
                ++counts[picture.pixel(x, y)];
    if (counts.empty())
        return std::nullopt;
    const auto most
        = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; });
    const QColor colour = QColor::fromRgb(most->first);
    // Where the picture lies in the widget: fitted, centred, never enlarged.
    QSize drawn = picture.size();
    if (drawn.width() > logo->width() || drawn.height() > logo->height())
        drawn = drawn.scaled(logo->size(), Qt::KeepAspectRatio);
    const QPoint at((logo->width() - drawn.width()) / 2, (logo->height() - drawn.height()) / 2);
    const double sx = double(drawn.width()) / picture.width();
    const double sy = double(drawn.height()) / picture.height();
    // Only the pixels the word's colour covers are read against: the gaps between its letters show
    // the backdrop itself.
    const QImage behind = screen.without([&] { logo->hide(); }, [&] { logo->show(); });
    double worst = 21;
    for (int y = word.top(); y <= word.bottom(); ++y)
        for (int x = word.left(); x <= word.right(); ++x)
            if (picture.pixel(x, y) == most->first) {
                const QRect pixel(at + QPoint(int(x * sx), int(y * sy)), QSize(1, 1));
                const QPoint p = screen.onStage(logo, pixel).topLeft();
                if (behind.rect().contains(p) && !screen.seen(logo, pixel).isEmpty())
                    worst = std::min(worst, contrast::ratio(colour, behind.pixelColor(p)));
            }
    return Measure {what, worst, 3.0}; // a logo's word is large text
}

// What a screen shows the user to read: every label and check box's text, every busy indicator and
// every logo's word, each with the ratio it reaches and the one it needs.
std::vector<Measure> measure(platform::ui::Stage& stage, platform::ui::View& view)
{
    const Screen screen(stage, view);
    std::vector<Measure> measures;
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const QRect text = label->fontMetrics().boundingRect(
            label->contentsRect(), int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0), label->text());
        const QString name = label->objectName().isEmpty() ? label->text().left(24) : label->objectName();
        measures.push_back(textOn(screen, label, textColour(label), text, label->font(), name));
    }
    for (QCheckBox* box : view.findChildren<QCheckBox*>()) {
        if (!box->isVisible())
            continue;
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect text = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        measures.push_back(textOn(screen, box, textColour(box), text, box->font(),
            box->objectName() + (box->isEnabled() ? QString() : QStringLiteral(" (disabled)"))));
    }
    for (auto* busy : view.findChildren<platform::ui::BusyIndicator*>()) {
        if (!busy->isVisible())
            continue;
        const QImage behind = screen.without([&] { busy->hide(); }, [&] { busy->show(); });
        // Its spokes fade to show the turn; the brightest ones are the indicator's colour.
        measures.push_back(
            {busy->objectName(), worstOver(busy->color(), behind, screen.seen(busy, busy->rect())), 3.0});
    }
    for (auto* image : view.findChildren<platform::ui::Image*>()) {
        const QString source = image->source().path(view.units().device());
        if (!image->isVisible() || !source.contains(u"Logo"))
            continue;
        if (auto m = logoWord(screen, image, image->objectName() + u" " + source.section(u'/', -1)))
            measures.push_back(*m);
    }
    return measures;
}

QStringList tooLow(const QString& where, const std::vector<Measure>& measures)
{
    QStringList low;
    for (const Measure& m : measures)
        if (m.ratio < m.needed)
            low << QStringLiteral("%1: %2 %3:1, needs %4:1").arg(where, m.what).arg(m.ratio, 0, 'f', 2).arg(m.needed);
    return low;
}

// Every status text, caption and message, every logo's word and every busy indicator, at every stop of
// the road: text 4.5:1 against what lies behind it (large text 3:1), a busy indicator 3:1. The figures
// are printed, each element's worst over the road.
TEST(ContrastTest, TextsLogosAndIndicatorsReadAgainstWhatLiesBehindThem)
{
    QStringList low;
    std::map<QString, double> worstOf;
    ScreenTour* walking = nullptr;
    ScreenTour tour([&](const QString& stop, platform::ui::View& view) {
        const std::vector<Measure> measures = measure(walking->h.stage, view);
        for (const Measure& m : measures) {
            const QString key = view.objectName() + u' ' + m.what;
            worstOf[key] = std::min(worstOf.count(key) ? worstOf[key] : 21.0, m.ratio);
        }
        low << tooLow(stop, measures);
    });
    walking = &tour;
    ASSERT_TRUE(tour.walk());
    for (const auto& [what, ratio] : worstOf)
        std::cout << "contrast " << what.toStdString() << " " << ratio << ":1\n";
    EXPECT_FALSE(worstOf.empty());
    EXPECT_TRUE(low.isEmpty()) << low.join(u'\n').toStdString();
}

// At a branch whose deposits are approved by themselves the single-deposit switch cannot be changed,
// and says so greyed; it still reads.
TEST(ContrastTest, TheDisabledSingleDepositSwitchReads)
{
    capture::CaptureHarness h;
    capture::resetStore(QStringLiteral("S"));
    platform::model::Value datos = capture::datosUsuario();
    auto account = std::make_shared<valueObjects::VOCuentaDeposito>();
    account->set_nu_cta_depost(QStringLiteral("04570101880000012345"));
    datos.asObject()->insert(
        QStringLiteral("cuentas"), platform::model::ObservableList::create({platform::model::Value(account)}));
    h.app->navigator().pushView<TrunelDatosCheque>(datos);
    h.stepFrames(4);
    auto* screen = qobject_cast<TrunelDatosCheque*>(h.app->navigator().activeView());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->chbDeposito->isVisible());
    ASSERT_FALSE(screen->chbDeposito->isEnabled());
    const std::vector<Measure> measures = measure(h.stage, *screen);
    const auto box = std::find_if(
        measures.begin(), measures.end(), [](const Measure& m) { return m.what.startsWith(u"chbDeposito"); });
    ASSERT_NE(box, measures.end());
    std::cout << "contrast " << box->what.toStdString() << " " << box->ratio << ":1\n";
    EXPECT_TRUE(tooLow(QStringLiteral("automatic approval"), measures).isEmpty())
        << tooLow(QStringLiteral("automatic approval"), measures).join(u'\n').toStdString();
}

} // namespace
