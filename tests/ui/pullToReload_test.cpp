/*
 * Drags a finger over a real scroll view on a test stage and checks when a pull past the top
 * starts a reload. Touches go to the list, which passes them through its onScroll to the
 * PullToReload object. That object turns the refresh icon, arms itself once the pull is long
 * enough and calls back on release.
 */
#include "ui/pullToReload.h"

#include "platform/display/shapes.h"
#include "platform/widget/scrollView.h"
#include "tests/platform/testPlatform.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using test::TestPlatform;

TEST(PullToReload, ReloadsOnReleaseOnlyPastOneHundredFiftyUnits)
{
    struct Case {
        double fingerDy; // the content follows at half the finger's pace past the top
        TouchPhase end;
        bool reloads;
    } cases[] = {{300, TouchPhase::Ended, false}, // pulled 150
                 {302, TouchPhase::Ended, true},  // pulled 151
                 {100, TouchPhase::Ended, false},
                 {-200, TouchPhase::Ended, false}, // scrolled the other way
                 {400, TouchPhase::Cancelled, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fingerDy);
        TestPlatform t;
        int reloads = 0;
        // The list wants its handler before it exists, and PullToReload wants the list, so the
        // handler goes through this pointer. It must be filled before the first touch.
        PullToReload* pull = nullptr;
        ScrollViewSpec setup{.width = 600, .height = 800};
        setup.onScroll = [&](const TouchEvent& e) { pull->onScroll(e); };
        auto* list = t.stage().add<ScrollView>(setup);
        list->setAnchor(0, 0);
        test::addBox(list->content(), 0, 0, 600, 2000);
        list->setScrollHeight(2000);
        PullToReload owned(*list, 95, [&] { ++reloads; });
        pull = &owned;
        auto* icon = list->content().findById("refreshIcon");
        ASSERT_NE(icon, nullptr);

        t.touch(TouchPhase::Began, 300, 300);
        for (int i = 1; i <= 4; ++i)
            t.touch(TouchPhase::Moved, 300, 300 + c.fingerDy * i / 4);
        if (c.fingerDy > 0) {
            EXPECT_NEAR(icon->rotation(), c.fingerDy / 2, 0.01); // turned by the pulled distance
        }
        // Arming depends on the distance alone: a finger at 400 pulls 200 and arms, yet the
        // cancelled touch must not reload. At 300 the pull is exactly 150, which is not enough.
        EXPECT_EQ(pull->isArmed(), c.reloads || (c.end == TouchPhase::Cancelled && c.fingerDy / 2 > 150));
        t.touch(c.end, 300, 300 + c.fingerDy);
        EXPECT_EQ(reloads, c.reloads ? 1 : 0);
        EXPECT_FALSE(pull->isArmed());
        t.advance(200);
        EXPECT_NEAR(icon->xScale(), 0.01, 1e-9); // everything shrinks when the drag ends
    }
}

} // namespace
} // namespace kv
