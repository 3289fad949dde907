/*
 * Exercises a clock that queues callbacks and runs them one batch per frame. Built with
 * std::nullopt it has no interval, so the tests drive it with step(), which returns how many
 * callbacks ran.
 */
#include <memory>
#include <vector>

#include <QObject>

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

TEST(FrameClockTest, ManualClockNeverStepsByItself)
{
    FrameClock manual(std::nullopt);
    EXPECT_FALSE(manual.isTimed());
    FrameClock timed(FrameClock::productionInterval);
    EXPECT_TRUE(timed.isTimed());
}

} // namespace
