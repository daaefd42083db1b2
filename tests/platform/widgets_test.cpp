/*
 * Presses buttons, switches and tab bars through the stage's normal touch dispatch and checks
 * their state and callbacks. The touch points are picked from each widget's position and size, so
 * a change of layout changes which widget is hit. Image paths only fill the specs; no picture
 * content is checked.
 */
#include "platform/widget/imageButton.h"
#include "platform/widget/switch.h"
#include "platform/widget/tabBar.h"

#include "testPlatform.h"

#include <gtest/gtest.h>

namespace kv {

using test::TestPlatform;

// The press calls onPress at once, and onRelease depends on where the finger lifts.
TEST(ImageButton, PressedWhileInsideReleaseInsideCalls)
{
    // (400, 400) is outside the button, the other points are inside. The last case jumps back in
    // with no Moved between, so the lift position alone must decide the release.
    struct Case {
        const char* what;
        Point moveTo, endAt;
        bool pressedAfterMove;
        int releases;
    } cases[] = {
        {"tap", {110, 110}, {110, 110}, true, 1},
        {"slide out and lift", {400, 400}, {400, 400}, false, 0},
        {"slide out and back", {400, 400}, {120, 120}, false, 1},
    };
    for (const Case& c : cases) {
        TestPlatform t;
        int presses = 0, releases = 0;
        auto* b = t.stage().add<ImageButton>(ImageButtonSpec{.defaultImage = "images/btn.png",
                                                             .overImage = "images/btnOver.png",
                                                             .width = 200,
                                                             .height = 80,
                                                             .label = "Gönder",
                                                             .id = "gonderBtn",
                                                             .onPress = [&](const TouchEvent&) { ++presses; },
                                                             .onRelease = [&](const TouchEvent&) { ++releases; }});
        b->setPosition(100, 100);
        t.touch(TouchPhase::Began, 150, 120);
        EXPECT_TRUE(b->isPressed());
        // The focus lets the button hear of moves outside its area, which it needs to drop the
        // pressed look.
        EXPECT_EQ(t.stage().focus(), b);
        t.touch(TouchPhase::Moved, c.moveTo.x, c.moveTo.y);
        EXPECT_EQ(b->isPressed(), c.pressedAfterMove) << c.what;
        t.touch(TouchPhase::Ended, c.endAt.x, c.endAt.y);
        EXPECT_FALSE(b->isPressed());
        // Sliding out and back does not count as a second press.
        EXPECT_EQ(presses, 1);
        EXPECT_EQ(releases, c.releases) << c.what;
        EXPECT_EQ(b->label(), "Gönder");
        EXPECT_EQ(t.stage().findById("gonderBtn"), b);
    }
}

TEST(ImageButton, DisabledIgnoresButStillConsumes)
{
    TestPlatform t;
    std::string log;
    // Fills the whole stage below the button and would log any touch the button let through.
    auto* under = test::addBox(t.stage(), 0, 0, 720, 1280);
    under->setOnTouch([&](const TouchEvent&) {
        log += "under";
        return true;
    });
    auto* b = t.stage().add<ImageButton>(ImageButtonSpec{
        .defaultImage = "images/btn.png", .width = 200, .height = 80, .onRelease = [&](const TouchEvent&) {
            log += "release";
        }});
    b->setEnabled(false);
    // tap returns the answer to the lift, and this alone could come from the box below. The empty
    // log shows that the button took both events.
    EXPECT_TRUE(t.tap(100, 40));
    EXPECT_EQ(log, "");
    EXPECT_FALSE(b->isPressed());
}

// Radios affect switches under the same parent, so the three share a group and the checkbox sits
// outside it.
TEST(Switch, RadioTurnsItsSiblingsOffCheckboxFlips)
{
    TestPlatform t;
    auto* group = t.stage().add<Group>();
    std::vector<Switch*> radios;
    for (int i = 0; i < 3; ++i) {
        radios.push_back(group->add<Switch>(SwitchSpec{.style = SwitchStyle::Radio,
                                                       .sheet = "images/radio.png",
                                                       .frameWidth = 40,
                                                       .frameHeight = 40,
                                                       .initiallyOn = i == 0}));
        radios.back()->setPosition(i * 100, 0);
    }
    // No style is given, and the default one flips on each tap.
    auto* check = t.stage().add<Switch>(SwitchSpec{.sheet = "images/check.png", .frameWidth = 40, .frameHeight = 40});
    check->setPosition(0, 500);

    // Each switch is 40 wide and the second starts at x 100, so the tap lands in its middle.
    t.tap(120, 20);
    EXPECT_FALSE(radios[0]->isOn());
    EXPECT_TRUE(radios[1]->isOn());
    t.tap(120, 20); // pressing the one that is on keeps it on
    EXPECT_TRUE(radios[1]->isOn());
    // Setting the state from code clears the siblings just as a tap does.
    radios[2]->setState(true);
    EXPECT_FALSE(radios[1]->isOn());

    t.tap(20, 520);
    EXPECT_TRUE(check->isOn());
    t.tap(20, 520);
    EXPECT_FALSE(check->isOn());
}

TEST(TabBar, PressSelectsAndCalls)
{
    TestPlatform t;
    std::string pressed;
    std::vector<TabSpec> tabs;
    // Each callback copies i, since the loop variable is gone by the time a tab is pressed.
    for (int i = 1; i <= 4; ++i)
        tabs.push_back({.id = "tab" + std::to_string(i),
                        .label = "T",
                        .defaultImage = "images/tab.png",
                        .selectedImage = "images/tabOn.png",
                        .onPress = [&pressed, i] { pressed += std::to_string(i); }});
    auto* bar = t.stage().add<TabBar>(tabs, 720, 100);
    bar->setPosition(0, 1180);
    // Four tabs share 720 units, 180 each, so x 500 falls in the third, 360..540. Tabs count from
    // 1.
    t.tap(500, 1200);
    EXPECT_EQ(bar->selected(), 3);
    EXPECT_EQ(pressed, "3");
    // Selecting from code does not call onPress, so pressed keeps its single entry.
    bar->setSelected(1);
    EXPECT_EQ(pressed, "3");
    EXPECT_TRUE(t.stage().findById("tab3") != nullptr);
}

} // namespace kv
