/*
 * Runs tweens and sprite sequences on the simulated clock and reads the results back from the
 * animated objects. Time moves in whole frames, rounded up, so values in mid-flight are checked as
 * ranges and exact values are expected once the time is up. The tests also fix what happens to the
 * end callback on completion, cancelling and destruction.
 */
#include "platform/display/tween.h"

#include "testPlatform.h"

#include <gtest/gtest.h>

namespace kv {

using test::TestPlatform;

// The OutExpo values follow 1 - 2^(-10t): 0.1 gives 1 - 1/2, and 0.5 gives 1 - 1/32.
TEST(Easing, Values)
{
    struct Case {
        Easing easing;
        double t, expected;
    } cases[] = {
        {Easing::Linear, 0, 0},      {Easing::Linear, 0.25, 0.25},
        {Easing::Linear, 1, 1},      {Easing::OutExpo, 0, 0},
        {Easing::OutExpo, 0.1, 0.5}, {Easing::OutExpo, 0.5, 1 - 1.0 / 32},
        {Easing::OutExpo, 1, 1},     {Easing::OutExpo, 0.999, 1 - std::pow(2, -9.99)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ease(c.easing, c.t), c.expected, 1e-12) << static_cast<int>(c.easing) << " at " << c.t;
    // The formula alone would give 1 - 1/1024 at 1, so the end needs its own case.
    EXPECT_EQ(ease(Easing::OutExpo, 1), 1.0); // exactly, so a finished tween lands on its target
}

// Five properties run in one tween, while y is left unset and must keep its value.
TEST(Tween, ReachesEachTargetExactlyWhenTimeIsUp)
{
    for (const Easing easing : {Easing::Linear, Easing::OutExpo}) {
        TestPlatform t;
        auto* r = t.stage().add<RectShape>(10, 10);
        r->setPosition(0, 100);
        Tweens::to(r,
                   {.x = 300, .xScale = 2, .yScale = 0.5, .rotation = 90, .alpha = 0, .time = 400, .easing = easing});
        t.advance(200);
        EXPECT_GT(r->x(), 0);
        EXPECT_LT(r->x(), 300);
        EXPECT_DOUBLE_EQ(r->y(), 100); // not tweened
        t.advance(200);
        EXPECT_EQ(r->x(), 300);
        EXPECT_EQ(r->xScale(), 2);
        EXPECT_EQ(r->yScale(), 0.5);
        EXPECT_EQ(r->rotation(), 90);
        EXPECT_EQ(r->alpha(), 0);
        // A finished tween leaves the running list by itself.
        EXPECT_EQ(Tweens::running(), 0);
    }
}

TEST(Tween, DelayThenEndCallbackAtDelayPlusTime)
{
    TestPlatform t;
    auto* r = t.stage().add<RectShape>(10, 10);
    r->setAlpha(0);
    double endedAt = -1;
    double valueAtEnd = -1;
    // A backdrop fading in after 250 ms for 200 ms.
    Tweens::to(r, {.alpha = 1, .time = 200, .delay = 250, .onComplete = [&] {
                       endedAt = t.scheduler().now();
                       valueAtEnd = r->alpha();
                   }});
    t.advance(230);
    EXPECT_EQ(r->alpha(), 0); // still waiting
    // Set during the delay, so a start value captured when the tween was created would be 0 and
    // not 0.5.
    r->setAlpha(0.5);         // the start value is the one when the delay is over
    t.advance(110);
    EXPECT_GT(r->alpha(), 0.5);
    t.advance(150);
    // The callback fires on the first frame at or after 250 + 200 ms, so it may be up to a frame
    // late but not early. The target value is already set by then.
    EXPECT_NEAR(endedAt, 450, Scheduler::kFrameMs);
    EXPECT_GE(endedAt, 450 - 1e-6);
    EXPECT_EQ(valueAtEnd, 1);
}

TEST(Tween, CancelStopsWhereItIsWithoutCallback)
{
    TestPlatform t;
    auto* r = t.stage().add<RectShape>(10, 10);
    bool called = false;
    TweenHandle h = Tweens::to(r, {.x = 100, .time = 500, .onComplete = [&] { called = true; }});
    t.advance(250);
    h.cancel();
    // Read after cancelling: the object stays part of the way and does not jump to either end.
    const double x = r->x();
    t.advance(500);
    EXPECT_FALSE(h.isRunning());
    EXPECT_FALSE(called);
    EXPECT_EQ(r->x(), x);
}

TEST(Tween, DestroyingTheObjectCancelsItsTweens)
{
    TestPlatform t;
    auto* r = t.stage().add<RectShape>(10, 10);
    bool called = false;
    TweenHandle h = Tweens::to(r, {.x = 100, .time = 500, .onComplete = [&] { called = true; }});
    // From here r must not be used; the handle stays valid and can still be asked.
    r->removeSelf();
    t.advance(600); // would crash or call back if the tween outlived its object
    EXPECT_FALSE(h.isRunning());
    EXPECT_FALSE(called);
}

TEST(Tween, LaterStartedTweenOnTheSamePropertyWins)
{
    TestPlatform t;
    auto* r = t.stage().add<RectShape>(10, 10);
    int ends = 0;
    // Both tweens write x in every frame they share, and the later one writes last. Starting the
    // second does not cancel the first, so both callbacks run.
    Tweens::to(r, {.x = 1000, .time = 400, .onComplete = [&] { ++ends; }});
    Tweens::to(r, {.x = -100, .time = 200, .onComplete = [&] { ++ends; }});
    t.advance(200);
    EXPECT_EQ(r->x(), -100);
    t.advance(200); // the first one still runs and has the last word once the second is done
    EXPECT_EQ(r->x(), 1000);
    EXPECT_EQ(ends, 2);
}

TEST(Sprite, PlaysItsSequenceAndStopsAfterItsLoops)
{
    TestPlatform t;
    std::vector<Rect> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back({i * 10.0, 0, 10, 10});
    // Sequence frames count from 1. The first sequence shows four frames in 400 ms, 100 ms each,
    // so 150 ms lands in the second.
    auto* s = t.stage().add<SpriteObject>(
        "images/sheet.png", frames,
        std::vector<SpriteSequence>{{.name = "once", .start = 1, .count = 4, .time = 400, .loopCount = 1},
                                    {.name = "pick", .frames = {4, 2}, .time = 200}});
    s->play();
    t.advance(150);
    EXPECT_EQ(s->frameIndex(), 2);
    // At 550 ms in total the single loop is over, and the sprite rests on its last frame.
    t.advance(400);
    EXPECT_EQ(s->frameIndex(), 4);
    EXPECT_FALSE(s->isPlaying());
    s->setSequence("pick");
    // setFrame takes a position within the sequence, while sheetFrame gives the frame on the
    // sheet: position 2 of {4, 2} is sheet frame 2, position 1 is 4.
    s->setFrame(2);
    EXPECT_EQ(s->sheetFrame(), 2);
    s->setFrame(1);
    EXPECT_EQ(s->sheetFrame(), 4);
}

} // namespace kv
