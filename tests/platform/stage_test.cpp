/*
 * Drives a real Stage through TestPlatform with made-up touches and keys, then checks who was
 * asked, in what order, and whether the event counted as consumed. Handlers leave their traces in
 * local strings and vectors, and the tests compare these with the expected sequence. Later tests
 * cover the display tree itself: when removed objects die, and how alpha, visibility, clipping and
 * bounds pass down from parents. Each test or table case builds its own platform, so focus,
 * fingers and objects never carry over.
 */
#include "testPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {

using test::addBox;
using test::TestPlatform;

namespace {

// A box that answers touches with `consume` and writes its name into `log` for each one.
RectShape* listening(Group& g, const std::string& name, std::string& log, Rect r, bool consume = true)
{
    // The box has its top-left corner at r.x, r.y in the coordinates of g, not of the stage.
    auto* box = addBox(g, r.x, r.y, r.width, r.height);
    box->setId(name);
    // The handler holds a reference to log but its own copy of name, so log must outlive the last
    // touch sent to the box.
    box->setOnTouch([&log, name, consume](const TouchEvent&) {
        log += name;
        return consume;
    });
    return box;
}

} // namespace

// Being hit-testable overrides both hiding and zero alpha. Without it an object needs to be
// visible and have an alpha above zero, and 0.01 is already enough.
TEST(StageHitTest, WhichObjectsTakeATouch)
{
    struct Case {
        const char* what;
        bool visible;
        double alpha;
        bool hitTestable;
        bool takes;
    } cases[] = {
        {"shown", true, 1, false, true},
        {"hidden", false, 1, false, false},
        {"transparent", true, 0, false, false},
        {"hidden hit area", false, 1, true, true},
        {"transparent hit area", true, 0, true, true},
        {"nearly transparent", true, 0.01, false, true},
    };
    for (const Case& c : cases) {
        TestPlatform t;
        std::string log;
        auto* box = listening(t.stage(), "box", log, {100, 100, 50, 50});
        box->setVisible(c.visible);
        box->setAlpha(c.alpha);
        box->setHitTestable(c.hitTestable);
        // The same point goes through dispatch and through the plain query, so the two can't drift
        // apart in which objects they accept.
        EXPECT_EQ(t.touch(TouchPhase::Began, 120, 120), c.takes) << c.what;
        EXPECT_EQ(t.stage().hitTest({120, 120}) == box, c.takes) << c.what;
    }
}

TEST(StageHitTest, HiddenOrTransparentParentHidesItsChildren)
{
    TestPlatform t;
    std::string log;
    auto* parent = t.stage().add<Group>();
    listening(*parent, "child", log, {0, 0, 100, 100});
    // The child itself stays visible and opaque here; the parent's state alone must keep it from
    // being asked, which the empty log proves.
    parent->setAlpha(0);
    EXPECT_FALSE(t.touch(TouchPhase::Began, 50, 50));
    parent->setAlpha(1);
    parent->setVisible(false);
    EXPECT_FALSE(t.touch(TouchPhase::Began, 50, 50, 2));
    EXPECT_EQ(log, "");
}

TEST(StageHitTest, TopmostFirstAndConsumptionStopsTheSearch)
{
    TestPlatform t;
    std::string log;
    // Later children lie on top, so the search runs C, B, A. The point (70, 70) is inside all
    // three.
    listening(t.stage(), "A", log, {0, 0, 200, 200});
    listening(t.stage(), "B", log, {50, 50, 100, 100}, false); // declines
    listening(t.stage(), "C", log, {60, 60, 50, 50});          // topmost, consumes
    t.touch(TouchPhase::Began, 70, 70);
    EXPECT_EQ(log, "C");
    // Lifting the finger also reaches C and logs it again, so the log is cleared after this and
    // not before.
    t.touch(TouchPhase::Ended, 70, 70);

    log.clear();
    // C ends at 110 and B at 150, so (140, 140) lies in B and A.
    t.touch(TouchPhase::Began, 140, 140); // outside C: B declines, A takes it
    EXPECT_EQ(log, "BA");
}

TEST(StageHitTest, ClippingContainerClipsTouchesOfItsChildren)
{
    TestPlatform t;
    std::string log;
    auto* window = t.stage().add<Group>();
    window->setPosition(100, 100);
    // The clip leaves y 100 to 200 open on the stage, while the row reaches down to 400.
    window->setClip(200, 100);
    listening(*window, "row", log, {0, 0, 200, 300});
    EXPECT_TRUE(t.touch(TouchPhase::Began, 150, 150)); // inside the window
    t.touch(TouchPhase::Ended, 150, 150);
    EXPECT_FALSE(t.touch(TouchPhase::Began, 150, 250)); // on the row, but below the window
    // Both entries come from the first touch, its Began and its Ended; the clipped one adds
    // nothing.
    EXPECT_EQ(log, "rowrow");
}

TEST(StageHitTest, TransformsAndChildOffsetMoveTheTouchArea)
{
    TestPlatform t;
    auto* g = t.stage().add<Group>();
    g->setPosition(100, 0);
    g->setScale(2);
    // Scale applies before the group's position: x 10..20 becomes 100 + 20..40, and y becomes
    // 20..40.
    auto* box = addBox(*g, 10, 10, 10, 10); // covers 120..140 in content units
    box->setOnTouch([](const TouchEvent&) { return true; });
    EXPECT_EQ(t.stage().hitTest({130, 30}), box);
    // x 115 is 7.5 inside the group, short of the box's left edge at 10.
    EXPECT_EQ(t.stage().hitTest({115, 30}), nullptr);
    // The offset is in the group's own units, so the scale doubles it. The box now covers y 0..20,
    // which the bounds below confirm.
    g->setChildOffset(0, -10); // moves the box up by 20 content units
    EXPECT_EQ(t.stage().hitTest({130, 15}), box);
    const Rect b = box->contentBounds();
    EXPECT_DOUBLE_EQ(b.x, 120);
    EXPECT_DOUBLE_EQ(b.y, 0);
    EXPECT_DOUBLE_EQ(b.width, 20);

    // Without setAnchor(0, 0) the shape turns about its centre. Upright it covers x 390..410 and y
    // 350..450, so (445, 400) would hit only if the rotation were ignored.
    auto* rotated = t.stage().add<RectShape>(100, 20); // centred at (400, 400), turned upright
    rotated->setPosition(400, 400);
    rotated->setRotation(90);
    rotated->setOnTouch([](const TouchEvent&) { return true; });
    EXPECT_EQ(t.stage().hitTest({400, 445}), rotated);
    EXPECT_EQ(t.stage().hitTest({445, 400}), nullptr);
}

TEST(StageTouch, FocusSendsEveryEventOfTheFingerToOneObject)
{
    TestPlatform t;
    std::vector<TouchPhase> phases;
    auto* box = addBox(t.stage(), 0, 0, 100, 100);
    // Focus is taken during Began, so the very next event of this finger skips the hit test.
    box->setOnTouch([&](const TouchEvent& e) {
        phases.push_back(e.phase);
        if (e.phase == TouchPhase::Began)
            t.stage().setFocus(box, e.finger);
        EXPECT_EQ(e.target, box);
        return true;
    });
    t.touch(TouchPhase::Began, 50, 50);
    t.touch(TouchPhase::Moved, 500, 900); // far outside, still delivered
    t.touch(TouchPhase::Ended, 500, 900);
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}));
    EXPECT_EQ(t.stage().focus(), nullptr); // released with the finger
    // Nothing lies at this point, so a true here would mean that the old focus survived the lift.
    EXPECT_FALSE(t.touch(TouchPhase::Began, 500, 900));
}

TEST(StageTouch, WithMultitouchOffOnlyTheFirstFingerIsDelivered)
{
    for (const bool multitouch : {false, true}) {
        TestPlatform t;
        t.stage().setMultitouch(multitouch);
        std::vector<int> fingers;
        auto* box = addBox(t.stage(), 0, 0, 500, 500);
        box->setOnTouch([&](const TouchEvent& e) {
            fingers.push_back(e.finger);
            return true;
        });
        // Finger 2 goes down while finger 1 is still held. With multitouch off its whole touch is
        // dropped, including the Ended that comes after finger 1 is up.
        t.touch(TouchPhase::Began, 10, 10, 1);
        t.touch(TouchPhase::Began, 20, 20, 2);
        t.touch(TouchPhase::Moved, 25, 25, 2);
        t.touch(TouchPhase::Ended, 10, 10, 1);
        t.touch(TouchPhase::Ended, 25, 25, 2);
        t.touch(TouchPhase::Began, 30, 30, 3); // after the first is up, a new finger counts again
        if (multitouch)
            EXPECT_EQ(fingers, (std::vector<int>{1, 2, 2, 1, 2, 3}));
        else
            EXPECT_EQ(fingers, (std::vector<int>{1, 1, 3}));
    }
}

TEST(StageTouch, EventsCarryTheStartPoint)
{
    TestPlatform t;
    std::vector<Point> starts;
    auto* box = addBox(t.stage(), 0, 0, 500, 500);
    box->setOnTouch([&](const TouchEvent& e) {
        starts.push_back({e.xStart, e.yStart});
        return true;
    });
    // The touch helper fills in phase, position and finger but no start point, so the stage must
    // remember it from Began.
    t.touch(TouchPhase::Began, 10, 20);
    t.touch(TouchPhase::Moved, 40, 60);
    // An assert, because starts[1] below would be read out of range if an event were lost.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_DOUBLE_EQ(starts[1].x, 10);
    EXPECT_DOUBLE_EQ(starts[1].y, 20);
}

TEST(StageTouch, TapsCountUpWhenQuickAndCloseTogether)
{
    TestPlatform t;
    std::vector<int> counts;
    auto* box = addBox(t.stage(), 0, 0, 500, 500);
    box->setOnTap([&](const TapEvent& e) {
        counts.push_back(e.numTaps);
        return true;
    });
    // The counts come out as 1, then 2 for a tap 100 ms later and 5 units away, then 1 again after
    // the long pause. The last touch moves 100 units and adds no entry.
    t.tap(100, 100);
    t.advance(100);
    t.tap(105, 100); // double tap
    t.advance(1000);
    t.tap(100, 100); // too late: a new single tap
    t.touch(TouchPhase::Began, 100, 100);
    t.touch(TouchPhase::Ended, 200, 100); // moved too far: no tap at all
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1}));
}

TEST(StageKeys, MostRecentListenerFirstAndFirstConsumerWins)
{
    TestPlatform t;
    std::string asked;
    t.stage().addKeyListener([&](const KeyEvent&) {
        asked += "old";
        return true;
    });
    const auto middle = t.stage().addKeyListener([&](const KeyEvent&) {
        asked += "mid";
        return false;
    });
    // This listener consumes "x" but lets "back" pass, so one set of listeners shows both a
    // stopped search and a full one.
    t.stage().addKeyListener([&](const KeyEvent& e) {
        asked += "new";
        return e.keyName == "x";
    });

    EXPECT_TRUE(t.stage().dispatchKey({"x", KeyPhase::Down}));
    EXPECT_EQ(asked, "new");
    asked.clear();
    EXPECT_TRUE(t.stage().dispatchKey({"back", KeyPhase::Up}));
    EXPECT_EQ(asked, "newmidold");
    asked.clear();
    // The handle from addKeyListener removes just that listener; the order of the others stays.
    t.stage().removeKeyListener(middle);
    t.stage().dispatchKey({"back", KeyPhase::Up});
    EXPECT_EQ(asked, "newold");
}

TEST(StageKeys, NobodyConsumingAnswersNotConsumed)
{
    TestPlatform t;
    t.stage().addKeyListener([](const KeyEvent&) { return false; });
    EXPECT_FALSE(t.stage().dispatchKey({"back", KeyPhase::Down}));
}

TEST(DisplayTree, RemoveSelfInsideItsOwnHandlerDestroysAfterTheEvent)
{
    TestPlatform t;
    // The destructor reports through a pointer to a flag outside the object, which can still be
    // read once the probe is gone. The corner anchor makes it cover (50, 50).
    struct Probe : RectShape {
        bool* destroyed;
        Probe(bool* d) : RectShape(100, 100), destroyed(d) { setAnchor(0, 0); }
        ~Probe() override { *destroyed = true; }
    };
    bool destroyed = false;
    bool stillAliveInHandler = false;
    auto* p = t.stage().add<Probe>(&destroyed);
    p->setOnTouch([&](const TouchEvent&) {
        // The running handler belongs to the object being removed, so deleting it here would pull
        // the closure away from under itself. It loses its parent at once, but lives until the
        // dispatch is over.
        p->removeSelf();
        stillAliveInHandler = !destroyed && p->parent() == nullptr;
        return true;
    });
    t.touch(TouchPhase::Began, 50, 50);
    EXPECT_TRUE(stillAliveInHandler);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(t.stage().numChildren(), 2); // the screen manager's two layers
}

TEST(DisplayTree, RemovedFromATimerItDiesBeforeTheNextTimer)
{
    TestPlatform t;
    bool destroyed = false;
    struct Probe : RectShape {
        bool* d;
        Probe(bool* d) : RectShape(1, 1), d(d) {}
        ~Probe() override { *d = true; }
    };
    auto* p = t.stage().add<Probe>(&destroyed);
    bool seenByNext = false;
    t.scheduler().after(10, [&] { p->removeSelf(); });
    // Both timers are due at 10 ms and run in the order they were added. If deletion waited for
    // the end of the frame, this one would still see the probe alive.
    t.scheduler().after(10, [&] { seenByNext = destroyed; });
    t.advance(20);
    EXPECT_TRUE(seenByNext);
}

TEST(DisplayTree, EffectiveAlphaVisibilityAndFind)
{
    TestPlatform t;
    auto* outer = t.stage().add<Group>();
    outer->setAlpha(0.5);
    auto* inner = outer->add<Group>();
    inner->setAlpha(0.5);
    auto* leaf = inner->add<RectShape>(10, 10);
    leaf->setId("leaf");
    // Alpha multiplies down the tree: 0.5 * 0.5 * 1 = 0.25.
    EXPECT_DOUBLE_EQ(leaf->effectiveAlpha(), 0.25);
    EXPECT_TRUE(leaf->isEffectivelyVisible());
    inner->setVisible(false);
    EXPECT_FALSE(leaf->isEffectivelyVisible());
    EXPECT_EQ(t.stage().findById("leaf"), leaf);
    EXPECT_EQ(t.stage().findById("none"), nullptr);

    // Visible by its own flags, but it hangs on no stage.
    auto detached = std::make_unique<RectShape>(1, 1);
    EXPECT_FALSE(detached->isEffectivelyVisible());

    // The counter is shared by all objects, so only its growth is compared, not a value. It rises
    // even though the leaf sits under a hidden parent.
    const auto before = DisplayObject::sceneGeneration();
    leaf->setX(3);
    EXPECT_GT(DisplayObject::sceneGeneration(), before);
}

TEST(DisplayTree, DestroyingTheFocusedObjectReleasesTheFinger)
{
    TestPlatform t;
    auto* g = t.stage().add<Group>();
    auto* box = addBox(*g, 0, 0, 100, 100);
    box->setOnTouch([&](const TouchEvent& e) {
        t.stage().setFocus(box, e.finger);
        return true;
    });
    t.touch(TouchPhase::Began, 50, 50);
    // Removing the parent takes the focused box with it. No dispatch is running, so the posted
    // work is run by hand to finish the deletion.
    g->removeSelf();
    t.scheduler().runPosted();
    EXPECT_EQ(t.stage().focus(), nullptr);
    // The handler would answer true, so false shows that the finger no longer leads to it.
    EXPECT_FALSE(t.touch(TouchPhase::Moved, 60, 60));
}

} // namespace kv

namespace kv {

TEST(DisplayTree, VisibleBoundsStopAtClippingParentsAndTheScreen)
{
    test::TestPlatform t;
    auto* window = t.stage().add<Group>();
    window->setPosition(0, 100);
    window->setClip(720, 300);
    // On the stage the window spans y 100..400 and this box 350..450, which leaves 350..400.
    auto* half = test::addBox(*window, 100, 250, 200, 100); // half below the window
    auto* gone = test::addBox(*window, 100, 400, 200, 100); // wholly below it
    // Starts at x 700 on a stage 720 wide, so 20 units remain.
    auto* offScreen = test::addBox(t.stage(), 700, 1250, 100, 100);
    const Rect h = half->visibleBounds();
    EXPECT_DOUBLE_EQ(h.y, 350);
    EXPECT_DOUBLE_EQ(h.height, 50);
    EXPECT_TRUE(gone->visibleBounds().isEmpty());
    EXPECT_DOUBLE_EQ(offScreen->visibleBounds().width, 20);
    half->setAlpha(0);
    EXPECT_TRUE(half->visibleBounds().isEmpty());
}

} // namespace kv
