/*
 * Brings up each listed screen and checks that no widget is seen anywhere but in its settled
 * place. A parameterised test alternates between recording the visible widgets' rectangles and
 * stepping the harness by one frame. The recorder keeps those rectangles per widget and finally
 * compares each with the last one seen for that widget. Recording must therefore go on until the
 * layout has come to rest, since the last look is taken as the truth.
 */
#include <map>

#include <QPointer>

#include <gtest/gtest.h>

#include "capture/CaptureHarness.h"
#include "platform/model/ObservableList.h"
#include "valueObjects/VOCuentaDeposito.h"
#include "valueObjects/VOSucursal.h"
#include "views/TrunelDatosCheque.h"
#include "views/TrunelSelSucursal.h"

using namespace capture;

namespace {

// Where each widget of a screen shows on the stage, frame after frame: a widget that shows before the
// screen has settled shows where it stays. The background and the screen itself, which fill the
// stage and turn with it, are left out.
class Frames
{
public:
    explicit Frames(CaptureHarness& h)
        : m_h(h)
    { }

    void record(int frame)
    {
        platform::ui::View* screen = m_h.app->navigator().activeView();
        for (QWidget* w : screen->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->size().isEmpty() || w->rect().size() == screen->size())
                continue;
            // Stage coordinates make a move of a parent count as a move of its children too.
            m_seen[w].push_back({frame, QRect(w->mapTo(&m_h.stage, QPoint(0, 0)), w->size())});
        }
    }

    [[nodiscard]] QStringList moved() const
    {
        QStringList out;
        for (const auto& [widget, places] : m_seen) {
            if (!widget)
                continue;
            const QRect last = places.back().second;
            // The whole rectangle is compared, so a change of size alone is reported too, with
            // equal coordinates on both sides of the message. A button at (10, 40) on frame 0 and
            // at (10, 60) from frame 1 on gives one line, for frame 0.
            for (const auto& [frame, place] : places)
                if (place != last)
                    out << QStringLiteral("%1 at frame %2: (%3, %4), settles at (%5, %6)")
                               .arg(widget->objectName().isEmpty()
                                       ? QString::fromLatin1(widget->metaObject()->className())
                                       : widget->objectName())
                               .arg(frame)
                               .arg(place.x())
                               .arg(place.y())
                               .arg(last.x())
                               .arg(last.y());
        }
        return out;
    }

private:
    CaptureHarness& m_h;
    std::map<QPointer<QWidget>, std::vector<std::pair<int, QRect>>> m_seen;
};

Value withLists(const QString& tipo)
{
    Value u = datosUsuario();
    u.asObject()->insert(QStringLiteral("tipo_usuar"), tipo);
    auto branch = std::make_shared<valueObjects::VOSucursal>();
    branch->set_co_sucurs(QStringLiteral("3"));
    branch->set_nb_sucurs(QStringLiteral("Maracaibo"));
    u.asObject()->insert(QStringLiteral("sucursales"), platform::model::ObservableList::create({Value(branch)}));
    auto account = std::make_shared<valueObjects::VOCuentaDeposito>();
    account->set_nu_cta_depost(QStringLiteral("04570101880000012345"));
    account->set_tx_alias_cta_depost(QStringLiteral("Recaudación Caracas"));
    u.asObject()->insert(QStringLiteral("cuentas"), platform::model::ObservableList::create({Value(account)}));
    return u;
}

struct ScreenCase
{
    const char* name;
    // Left empty for the screen the app starts on, in which case the test pushes nothing.
    std::function<void(platform::ui::ViewNavigator&)> push;
};

void PrintTo(const ScreenCase& c, std::ostream* os)
{
    *os << c.name;
}

class FinalPlaceTest : public ::testing::TestWithParam<ScreenCase>
{ };

TEST_P(FinalPlaceTest, AScreenShowsItsControlsOnlyWhereTheyStay)
{
    resetStore();
    CaptureHarness h;
    Frames frames(h);
    if (GetParam().push)
        GetParam().push(h.app->navigator());
    for (int frame = 0; frame <= 6; ++frame) {
        // Recording before the step makes frame 0 the state right after the push, the moment a
        // control placed too early would show.
        frames.record(frame);
        h.stepFrames(1);
    }
    // The seventh step has no look inside the loop, so its result is recorded here, as the settled
    // place of the widgets still visible.
    frames.record(7);
    EXPECT_TRUE(frames.moved().isEmpty()) << frames.moved().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, FinalPlaceTest,
    ::testing::Values(ScreenCase {"sign_in", {}},
        ScreenCase {"branch",
            [](platform::ui::ViewNavigator& n) { n.pushView<TrunelSelSucursal>(withLists(QStringLiteral("M"))); }},
        ScreenCase {"cheque_data",
            [](platform::ui::ViewNavigator& n) { n.pushView<TrunelDatosCheque>(withLists(QStringLiteral("O"))); }},
        ScreenCase {"capture", [](platform::ui::ViewNavigator& n) { n.pushView<TrunelGetCheque>(datosCheque()); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
