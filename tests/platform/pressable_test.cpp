/*
 * Checks when a touch on a Pressable ends as a release, when it passes to the scroll view around
 * it and when it does nothing. Card builds the scene and records the releases and each change of
 * the press look. The tests send touches to the stage in stage coordinates and compare the records
 * with isPressed and the stage's focus.
 */
#include "platform/widget/pressable.h"

#include "testPlatform.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kv {

using test::TestPlatform;

namespace {

// A dashboard of 600 x 400 at (0, 100) with one pressable card of 400 x 200 at (100, 100) in it.
struct Card {
    TestPlatform t;
    // Both objects live on t's stage, so the pointers are good only as long as t is.
    ScrollView* view = nullptr;
    Pressable* card = nullptr;
    int releases = 0;
    std::vector<bool> looks;

    // The handlers capture this, so a Card has to stay where it was built; TestPlatform's deleted
    // copy keeps it from being copied. Without inScroller the card still sits in the view but has
    // nothing to hand a touch to.
    explicit Card(HandOverAxis axis, bool inScroller = true)
    {
        view = t.stage().add<ScrollView>(ScrollViewSpec{.width = 600, .height = 400, .scrollHeight = 2000});
        view->setPosition(0, 100);
        card = view->content().add<Pressable>(PressableSpec{.id = "card",
                                                            .scroller = inScroller ? view : nullptr,
                                                            .handOver = axis,
                                                            .onRelease = [this](const TouchEvent&) { ++releases; }});
        // With the view at y 100 and the card at (100, 100) in it, this box covers x 100 to 500
        // and y 200 to 400 of the stage.
        test::addBox(*card, 0, 0, 400, 200);
        card->setPosition(100, 100);
        card->setPressLook([this](bool on) { looks.push_back(on); });
    }
};

} // namespace

TEST(Pressable, HandsAWanderingFingerToItsScrollViewOnTheCallersAxis)
{
    // The limit is 10 units in either direction: 10 is still a tap, 11 hands over. Vertical looks
    // at dy alone, Either at dx as well.
    struct Case {
        const char* what;
        HandOverAxis axis;
        double dx, dy;
        bool handedOver;
    } cases[] = {
        {"still", HandOverAxis::Vertical, 0, 0, false},
        {"ten down is still a tap", HandOverAxis::Either, 0, 10, false},
        {"eleven down, row", HandOverAxis::Vertical, 0, 11, true},
        {"eleven down, card", HandOverAxis::Either, 0, -11, true},
        {"eleven across, row", HandOverAxis::Vertical, 11, 0, false},
        {"eleven across, card", HandOverAxis::Either, -11, 0, true},
    };
    for (const Case& c : cases) {
        Card d(c.axis);
        d.t.touch(TouchPhase::Began, 300, 300);
        EXPECT_TRUE(d.card->isPressed()) << c.what;
        d.t.touch(TouchPhase::Moved, 300 + c.dx, 300 + c.dy);
        EXPECT_EQ(d.card->isPressed(), !c.handedOver) << c.what;
        // The cast gives both branches of the conditional a common pointer type.
        EXPECT_EQ(d.t.stage().focus(), c.handedOver ? static_cast<DisplayObject*>(d.view) : d.card) << c.what;
        d.t.touch(TouchPhase::Ended, 300 + c.dx, 300 + c.dy);
        EXPECT_EQ(d.releases, c.handedOver ? 0 : 1) << c.what;
        EXPECT_FALSE(d.card->isPressed()) << c.what;
        // A hand-over turns the look off at once, and the lift that follows must not turn it off a
        // second time.
        EXPECT_EQ(d.looks, (std::vector<bool>{true, false})) << c.what; // one press, one release of the look
    }
}

TEST(Pressable, ReleasesOnlyWhereTheFingerWentDownAndLifts)
{
    Card d(HandOverAxis::Vertical, false);
    // Down outside, up on the card: nothing.
    d.t.touch(TouchPhase::Began, 50, 300);
    // The finger went down at x 50, left of the card's edge at 100, so lifting it on the card is
    // no release.
    d.t.touch(TouchPhase::Ended, 300, 300);
    EXPECT_EQ(d.releases, 0);
    // Down on it, out, lifted outside: nothing; back in and lifted: released.
    d.t.touch(TouchPhase::Began, 300, 300);
    // x 550 is past the right edge at 500: the press look goes, but the card still follows the
    // finger and takes the press up again at 310 further down.
    d.t.touch(TouchPhase::Moved, 550, 300);
    EXPECT_FALSE(d.card->isPressed());
    d.t.touch(TouchPhase::Ended, 550, 300);
    EXPECT_EQ(d.releases, 0);
    d.t.touch(TouchPhase::Began, 300, 300);
    d.t.touch(TouchPhase::Moved, 550, 300);
    d.t.touch(TouchPhase::Moved, 310, 300);
    EXPECT_TRUE(d.card->isPressed());
    d.t.touch(TouchPhase::Ended, 310, 300);
    EXPECT_EQ(d.releases, 1);
}

// (That nothing underneath hears the touch is ImageButton.DisabledIgnoresButStillConsumes.)
TEST(Pressable, DisabledOrDetachedSwallowsTouchesAndDoesNothing)
{
    Card d(HandOverAxis::Vertical);
    d.card->setEnabled(false);
    // tap returns the stage's answer to the lift, so true means the touch was taken even though
    // nothing was released.
    EXPECT_TRUE(d.t.tap(300, 300));
    // Enabled again first, so the second tap tests detachHandlers alone.
    d.card->setEnabled(true);
    d.card->detachHandlers();
    EXPECT_TRUE(d.t.tap(300, 300));
    EXPECT_EQ(d.releases, 0);
    EXPECT_FALSE(d.card->isPressed());
}

} // namespace kv
