#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/ui/FrameClock.h"

using platform::ui::FrameClock;

namespace {

TEST(FrameClockTest, RunsWaitingCallsInRequestOrderOneFramePerStep)
{
    FrameClock clock(std::nullopt);
    QObject context;
    std::vector<int> ran;
    clock.callLater(&context, [&] { ran.push_back(1); });
    clock.callLater(&context, [&] {
        ran.push_back(2);
        // Asked for during a frame: waits for the next one.
        clock.callLater(&context, [&] { ran.push_back(4); });
    });
    clock.callLater(&context, [&] { ran.push_back(3); });

    EXPECT_TRUE(ran.empty()) << "nothing runs before a frame";
    // Runs the three calls queued so far. The one added by the second callback stays behind, hence
    // one pending call and a result of 1 for the next step.
    EXPECT_EQ(clock.step(), 3);
    EXPECT_EQ(ran, (std::vector<int> {1, 2, 3}));
    EXPECT_EQ(clock.pendingCount(), 1U);
    EXPECT_EQ(clock.step(), 1);
    EXPECT_EQ(ran, (std::vector<int> {1, 2, 3, 4}));
    EXPECT_EQ(clock.step(), 0);
}

TEST(FrameClockTest, DropsCallsWhoseContextIsGone)
{
    FrameClock clock(std::nullopt);
    auto gone = std::make_unique<QObject>();
    QObject kept;
    int ran = 0;
    clock.callLater(gone.get(), [&] { ran += 10; });
    clock.callLater(&kept, [&] { ran += 1; });
    // The context goes while its call still waits. That call is skipped and not counted, so ran
    // ends at 1, not 11.
    gone.reset();
    EXPECT_EQ(clock.step(), 1);
    EXPECT_EQ(ran, 1);
}

// A clock that steps itself, with an interval so long that a frame waiting for it never comes here.
constexpr std::chrono::hours farAway {1};

struct CountedPaints : QWidget
{
    int paints = 0;
    void paintEvent(QPaintEvent* /*event*/) override { ++paints; }
};

void turnEventLoop(int times, const std::function<bool()>& done)
{
    for (int i = 0; i < times && !done(); ++i)
        QCoreApplication::processEvents();
}

TEST(FrameClockTest, ASelfSteppingClockRunsEachFrameOnceTheRepaintOfTheLastOneIsDone)
{
    FrameClock clock(farAway);
    CountedPaints widget;
    widget.resize(40, 40);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    std::vector<int> paintsAtStep;
    std::function<void()> stepThatPaints = [&] {
        paintsAtStep.push_back(widget.paints);
        widget.update();
        if (paintsAtStep.size() < 3)
            clock.callLater(&widget, stepThatPaints);
    };
    clock.callLater(&widget, stepThatPaints);
    turnEventLoop(50, [&] { return paintsAtStep.size() == 3; });

    ASSERT_EQ(paintsAtStep.size(), 3U) << "no frame waits for the interval";
    EXPECT_EQ(paintsAtStep[1], paintsAtStep[0] + 1) << "a step's change is painted before the next step";
    EXPECT_EQ(paintsAtStep[2], paintsAtStep[1] + 1);

    // Steps that change nothing follow one another just the same.
    int quiet = 0;
    clock.callLater(&widget, [&] { clock.callLater(&widget, [&] { ++quiet; }); });
    turnEventLoop(50, [&] { return quiet == 1; });
    EXPECT_EQ(quiet, 1);
}

TEST(FrameClockTest, StepsThatKeepAskingForMoreGoAtTheFrameIntervalAfterABurst)
{
    FrameClock clock(farAway);
    QObject context;
    int ran = 0;
    std::function<void()> again = [&] {
        ++ran;
        clock.callLater(&context, again);
    };
    clock.callLater(&context, again);
    turnEventLoop(10 * FrameClock::burstFrames, [] { return false; });
    EXPECT_EQ(ran, FrameClock::burstFrames) << "the rest waits for the interval instead of spinning";
    EXPECT_EQ(clock.pendingCount(), 1U);
}

TEST(FrameClockTest, ManualClockNeverStepsByItself)
{
    FrameClock manual(std::nullopt);
    EXPECT_FALSE(manual.isTimed());
    FrameClock timed(FrameClock::productionInterval);
    EXPECT_TRUE(timed.isTimed());
}

} // namespace
