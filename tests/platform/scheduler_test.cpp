/*
 * Runs a Scheduler by itself, with no platform and no real clock: timers run when a test calls
 * advanceTo, frame listeners when it calls runFrame. The tests pin down how often and in what
 * order callbacks run, what time they see, and what happens when one of them cancels, adds or
 * removes another.
 */
#include "platform/core/scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {

TEST(Scheduler, RepeatCountsOverAWindow)
{
    struct Case {
        double ms;
        int repeat;
        double window;
        int expectedRuns;
    } cases[] = {
        {100, 1, 1000, 1},     // a plain delayed call
        {100, 3, 1000, 3},     // stops after its count
        {100, 0, 1000, 10},    // forever: due at 100, 200, ... 1000
        {100, 3, 250, 2},      // not yet due the third time
        {1000, 90, 90000, 90}, // the SMS countdown
    };
    for (const Case& c : cases) {
        Scheduler s;
        int runs = 0;
        TimerHandle h = s.after(
            c.ms, [&] { ++runs; }, c.repeat);
        // One jump over the whole window must run each round due in it, the one at its very end
        // included.
        s.advanceTo(c.window);
        EXPECT_EQ(runs, c.expectedRuns) << c.ms << " ms x " << c.repeat;
        EXPECT_EQ(h.firedCount(), c.expectedRuns);
        // A timer stays active while it has rounds left: 3 x 100 ms has run twice by 250, so it
        // still is.
        EXPECT_EQ(h.isActive(), c.repeat == 0 || c.expectedRuns < c.repeat);
    }
}

// The window waits until the last timer within the slack and runs them all on one wakeup.
TEST(Scheduler, TheNextDueWithinASlackIsTheLastTimerThatFallsInIt)
{
    Scheduler s;
    EXPECT_LT(s.nextDueWithin(50), 0) << "nothing pending";
    s.after(100, [] {});
    TimerHandle cancelled = s.after(120, [] {});
    s.after(130, [] {});
    s.after(200, [] {});
    cancelled.cancel();
    struct Case {
        // The slack counts from the first due time, 100, and its end is included: 30 reaches the
        // timer at 130, 99 stops at 199 and still gives 130. A slack of 25 gives 100 because the
        // timer at 120 was cancelled.
        double slack, expected;
    } cases[] = {{0, 100}, {10, 100}, {25, 100}, {30, 130}, {99, 130}, {100, 200}, {1000, 200}};
    for (const Case& c : cases)
        EXPECT_EQ(s.nextDueWithin(c.slack), c.expected) << "slack " << c.slack;
    EXPECT_EQ(s.nextDue(), 100);
}

TEST(Scheduler, TimerSeesItsOwnDueTimeAndTimeEndsAtTarget)
{
    Scheduler s;
    std::vector<double> seen;
    s.after(
        300, [&] { seen.push_back(s.now()); }, 2);
    s.advanceTo(1000);
    // Inside the callback now() is the round's due time, not the 1000 that the clock is on its way
    // to.
    EXPECT_EQ(seen, (std::vector<double>{300, 600}));
    EXPECT_DOUBLE_EQ(s.now(), 1000);
    EXPECT_LT(s.nextDue(), 0);
}

TEST(Scheduler, SameDueTimeRunsInOrderSetAndPostedCallsComeFirst)
{
    Scheduler s;
    std::string order;
    s.after(50, [&] { order += "a"; });
    s.after(50, [&] { order += "b"; });
    s.after(20, [&] { order += "c"; });
    s.post([&] { order += "p"; });
    // c is due at 20, ahead of a and b at 50; p has no due time and goes first although it was set
    // last.
    s.advanceTo(50);
    EXPECT_EQ(order, "pcab");
}

TEST(Scheduler, CancelledFromAnotherCallbackNeverRuns)
{
    Scheduler s;
    bool victimRan = false;
    TimerHandle victim;
    // Captured by reference, because the handle is assigned only after this timer is set.
    s.after(100, [&] { victim.cancel(); });
    victim = s.after(100, [&] { victimRan = true; }); // due at the same moment, set later
    s.advanceTo(500);
    EXPECT_FALSE(victimRan);
    EXPECT_FALSE(victim.isActive());
}

TEST(Scheduler, RepeatingTimerCancelsItselfFromInside)
{
    Scheduler s;
    TimerHandle h;
    h = s.after(
        10,
        [&] {
            // The count already includes the round that is running, so the cancel in the second
            // round leaves it at 2.
            if (h.firedCount() == 2)
                h.cancel();
        },
        0);
    s.advanceTo(1000);
    EXPECT_EQ(h.firedCount(), 2);
    EXPECT_LT(s.nextDue(), 0);
}

TEST(Scheduler, TimerSetInsideACallbackRunsInTheSameAdvanceWhenDue)
{
    Scheduler s;
    std::vector<double> seen;
    // The inner delay starts at the outer timer's due time: 100 + 50 = 150, still within the
    // advance to 200.
    s.after(100, [&] { s.after(50, [&] { seen.push_back(s.now()); }); });
    s.advanceTo(200);
    EXPECT_EQ(seen, (std::vector<double>{150}));
}

TEST(Scheduler, FrameListenerRemovedDuringFrameIsNotCalledAgain)
{
    Scheduler s;
    int first = 0, second = 0;
    Scheduler::FrameListenerId secondId = 0;
    s.addFrameListener([&](double) {
        ++first;
        // Removes the second listener before its turn in the first frame; in the second frame the
        // id is already gone and the call must do no harm.
        s.removeFrameListener(secondId);
    });
    secondId = s.addFrameListener([&](double) { ++second; });
    s.runFrame();
    s.runFrame();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(s.hasFrameListeners());
}

} // namespace kv
