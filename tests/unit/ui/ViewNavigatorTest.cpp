/*
 * Checks the navigator's stack of screens and the view states that rearrange a screen's controls.
 * ProbeView writes the steps of its life into a shared Journal, so tests can compare the exact
 * order of building, activation, deactivation and destruction. Covering a screen drops its widget
 * but keeps its place in the stack, and returning to it runs its factory again with the original
 * data. Screens that were left are deleted later, so a test calls flushDeletes() before it expects
 * them to be gone.
 */
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "platform/ui/ApplicationServices.h"
#include "platform/ui/SkinnableContainer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewNavigator.h"
#include "support/UiHarness.h"

using platform::model::Value;
using platform::ui::IdleEvent;
using platform::ui::View;
using platform::ui::ViewFactory;
using platform::ui::ViewNavigator;
using platform::ui::ViewState;

namespace {

struct Journal
{
    std::vector<std::string> events;
    // Counts builds across all probes, not per name: A is built as A1, B as B2, and A shown again
    // as A3.
    int built = 0;
};

// A screen that writes down what happens to it.
class ProbeView final : public View
{
    Q_OBJECT
public:
    ProbeView(ViewNavigator& navigator, Journal& journal, std::string name, bool listensForIdle)
        : View(navigator)
        , m_journal(journal)
        , m_name(name + std::to_string(++journal.built))
    {
        log("built");
        connect(this, &View::activated, this, [this] { log("activated"); });
        connect(this, &View::deactivated, this, [this] { log("deactivated"); });
        // The probe is the receiver, so Qt ends this connection when the probe is destroyed.
        if (listensForIdle)
            connect(&services(), &platform::ui::ApplicationServices::userIdle, this, &ProbeView::onIdle);
    }
    ~ProbeView() override { log("destroyed"); }

    void onIdle(const IdleEvent& e) { log("idle " + std::to_string(e.idleCount)); }
    [[nodiscard]] const std::string& name() const { return m_name; }

private:
    void log(const std::string& what) { m_journal.events.push_back(m_name + " " + what); }
    Journal& m_journal;
    std::string m_name;
};

class ViewNavigatorTest : public ::testing::Test
{
protected:
    // The factory holds its own copy of the name, because the navigator calls it again whenever
    // the screen is shown anew, long after probe() has returned.
    ViewFactory probe(std::string name, bool listensForIdle = false)
    {
        return [this, name, listensForIdle](
                   ViewNavigator& n) -> View* { return new ProbeView(n, journal, name, listensForIdle); };
    }
    // Null when no screen is active, so tests assert on it before using it where that matters.
    ProbeView* active() { return qobject_cast<ProbeView*>(navigator().activeView()); }
    ViewNavigator& navigator() { return ui.app->navigator(); }
    // Delivers pending deleteLater() requests at once, without waiting for an event loop.
    void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Empties the journal as it reads it, so the next comparison starts afresh.
    std::vector<std::string> takeEvents() { return std::exchange(journal.events, {}); }

    // Must stay declared before ui: it then outlives the screens, whose destructors still write to
    // it.
    Journal journal;
    UiHarness<> ui;
};

TEST_F(ViewNavigatorTest, PushBuildsTheScreenWithItsDataAndActivatesIt)
{
    const Value data = Value::object();
    navigator().pushView(probe("A"), data);
    ASSERT_NE(active(), nullptr);
    EXPECT_TRUE(Value::same(active()->data(), data));
    EXPECT_TRUE(active()->isVisible());
    EXPECT_EQ(active()->geometry(), navigator().rect());
    EXPECT_EQ(navigator().length(), 1);
    EXPECT_EQ(takeEvents(), (std::vector<std::string> {"A1 built", "A1 activated"}));
}

TEST_F(ViewNavigatorTest, EveryShowingBuildsTheScreenAnewWithTheDataItWasPushedWith)
{
    // Two separate objects made alike, so the same() checks tell by identity which one a screen
    // received.
    const Value first = Value::object();
    const Value second = Value::object();
    navigator().pushView(probe("A"), first);
    QPointer<View> firstA = navigator().activeView();
    navigator().pushView(probe("B"), second);
    flushDeletes();
    EXPECT_TRUE(firstA.isNull()) << "a covered screen is dropped";
    EXPECT_TRUE(Value::same(active()->data(), second));

    navigator().popView();
    flushDeletes();
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->name(), "A3");
    EXPECT_TRUE(Value::same(active()->data(), first)) << "the same object, not a copy";
    EXPECT_EQ(navigator().length(), 1);
    // The old screen is deactivated before the new one is built, but destroyed only at the flush,
    // after the new one is active. Pushing and popping keep the same order.
    EXPECT_EQ(takeEvents(),
        (std::vector<std::string> {"A1 built", "A1 activated", "A1 deactivated", "B2 built", "B2 activated",
            "A1 destroyed", "B2 deactivated", "A3 built", "A3 activated", "B2 destroyed"}));
}

TEST_F(ViewNavigatorTest, PoppingTheLastScreenLeavesTheStackEmpty)
{
    navigator().pushView(probe("A"));
    navigator().popView();
    navigator().popView(); // nothing left to pop
    EXPECT_EQ(navigator().length(), 0);
    EXPECT_EQ(navigator().activeView(), nullptr);
}

TEST_F(ViewNavigatorTest, EveryScreenLeftIsDestroyedAlsoOneThatListenedForIdle)
{
    navigator().pushView(probe("Idle", true));
    QPointer<View> listener = navigator().activeView();
    navigator().pushView(probe("Plain"));
    QPointer<View> plain = navigator().activeView();
    navigator().pushView(probe("Top", true));
    flushDeletes();
    EXPECT_TRUE(listener.isNull());
    EXPECT_TRUE(plain.isNull());
    // Counts what is really left under the navigator, which would also reveal a dropped screen
    // that no QPointer here watches.
    EXPECT_EQ(navigator().findChildren<View*>().size(), 1);
    takeEvents();
    ui.services.tickIdle();
    // The first probe listened for idle too; a single line shows that its connection ended with
    // it.
    EXPECT_EQ(takeEvents(), (std::vector<std::string> {"Top3 idle 1"}));
}

TEST_F(ViewNavigatorTest, OnlyTheScreenBeingShownNavigatesOnItsOwnBehalf)
{
    navigator().pushView(probe("A"));
    QPointer<View> a = navigator().activeView();
    EXPECT_TRUE(a->pushView(probe("B")));
    ASSERT_FALSE(a.isNull()) << "destroyed later, not in the middle of its own step";
    // No flush has run, so the object still exists and may be called, but it is no longer active.
    // Both calls return false and the stack stays at A and B.
    EXPECT_FALSE(a->pushView(probe("C"))) << "a late reply of a screen already left";
    EXPECT_FALSE(a->popView());
    EXPECT_EQ(navigator().length(), 2);
    EXPECT_EQ(active()->name(), "B2");
    EXPECT_TRUE(navigator().activeView()->popView());
    EXPECT_EQ(navigator().length(), 1);
}

TEST_F(ViewNavigatorTest, TheActiveScreenFollowsTheSizeOfTheStage)
{
    navigator().pushView(probe("A"));
    View* view = navigator().activeView();
    int resizes = 0;
    QObject::connect(view, &View::resized, view, [&] { ++resizes; });
    ui.stage.setOrientation(platform::ui::StageOrientation::RotatedRight);
    // The live screen is resized, not rebuilt, so the raw pointer taken before the turn still
    // holds.
    EXPECT_EQ(view->size(), ui.stage.size());
    EXPECT_GE(resizes, 1);
    // screenSize() is in layout units, so the stage's pixel width is converted before comparing.
    EXPECT_DOUBLE_EQ(view->screenSize().width(), ui.app->units().toUnits(ui.stage.width()));
}

TEST_F(ViewNavigatorTest, TheBackKeyGoesBackOneScreenUnlessTheAppReplacesThatStep)
{
    navigator().pushView(probe("A"));
    // Unlike popView(), which can empty the stack, the back key does not remove the last screen.
    QTest::keyClick(navigator().activeView(), Qt::Key_Back);
    EXPECT_EQ(navigator().length(), 1) << "the first screen stays";
    navigator().pushView(probe("B"));
    QTest::keyClick(navigator().activeView(), Qt::Key_Escape);
    EXPECT_EQ(navigator().length(), 1);
    EXPECT_EQ(active()->name(), "A3");
}

TEST_F(ViewNavigatorTest, ViewStatesPutControlsInAndTakeThemOutAgain)
{
    navigator().pushView(probe("A"));
    View* view = navigator().activeView();
    auto* panel = new platform::ui::SkinnableContainer(view);
    // A plain widget with a layout takes items directly, whereas the panel puts them into its
    // contentGroup().
    auto* column = new QWidget(view);
    auto* columnLayout = new QVBoxLayout(column);
    auto* existing = new QWidget(column);
    columnLayout->addWidget(existing);
    auto* capture = new QWidget(view);
    auto* preview = new QWidget(view);
    auto* first = new QWidget(view);
    auto* second = new QWidget(view);
    panel->show();
    column->show();
    // Position::First puts the new items ahead of existing and keeps their listed order, giving
    // indexes 0, 1 and 2.
    view->addState({QStringLiteral("State1"),
        {{ViewState::Action::AddItems, panel, {capture}},
            {ViewState::Action::AddItems, column, {first, second}, ViewState::Position::First}}});
    view->addState({QStringLiteral("Previa"),
        {{ViewState::Action::AddItems, panel, {preview}}, {ViewState::Action::RemoveItems, column, {existing}}}});

    view->setCurrentState(QStringLiteral("State1"));
    EXPECT_EQ(capture->parentWidget(), panel->contentGroup());
    EXPECT_EQ(columnLayout->indexOf(first), 0);
    EXPECT_EQ(columnLayout->indexOf(second), 1);
    EXPECT_EQ(columnLayout->indexOf(existing), 2);
    EXPECT_TRUE(capture->isVisible());

    // Switching first undoes State1, so capture is hidden and first leaves the column; Previa then
    // removes existing. indexOf() gives -1 for a widget that is not in the layout.
    view->setCurrentState(QStringLiteral("Previa"));
    EXPECT_EQ(view->currentState(), QStringLiteral("Previa"));
    EXPECT_EQ(preview->parentWidget(), panel->contentGroup());
    EXPECT_FALSE(capture->isVisible());
    EXPECT_EQ(columnLayout->indexOf(first), -1);
    EXPECT_EQ(columnLayout->indexOf(existing), -1);
    EXPECT_FALSE(existing->isVisible());

    // Leaving Previa puts existing back into the column.
    view->setCurrentState(QStringLiteral("State1"));
    EXPECT_TRUE(capture->isVisible());
    EXPECT_FALSE(preview->isVisible());
    EXPECT_NE(columnLayout->indexOf(existing), -1);
    // An unknown name is ignored and the current state stays.
    view->setCurrentState(QStringLiteral("unknown"));
    EXPECT_EQ(view->currentState(), QStringLiteral("State1"));
}

} // namespace

#include "ViewNavigatorTest.moc"
