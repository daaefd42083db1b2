#include "platform/widget/scrollView.h"

#include "testPlatform.h"

#include <gtest/gtest.h>

namespace kv {

using test::TestPlatform;

namespace {

// A list of 20 rows 100 high in a window 700 high at (0, 100), each row handing over like the app's rows.
struct List {
    TestPlatform& t;
    ScrollView* view;
    std::vector<std::string> log;
    explicit List(TestPlatform& tp) : t(tp)
    {
        view = t.stage().add<ScrollView>(ScrollViewSpec{.width = 600, .height = 700});
        view->setPosition(0, 100);
        for (int i = 0; i < 20; ++i) {
            auto* row = test::addBox(view->content(), 0, i * 100, 600, 100);
            row->setOnTouch([this, i](const TouchEvent& e) {
                if (handOverIfMoved(*view, e))
                    return true;
                log.push_back(std::to_string(i) + ":" + std::to_string(static_cast<int>(e.phase)));
                if (e.phase == TouchPhase::Began)
                    t.stage().setFocus(e.target, e.finger);
                return true;
            });
        }
    }
};

} // namespace

TEST(ScrollView, RowHandsTouchOverAfterTenUnits)
{
    struct Case {
        double dy;
        bool handedOver;
    } cases[] = {{9, false}, {10, false}, {11, true}, {-11, true}, {200, true}};
    for (const Case& c : cases) {
        TestPlatform t;
        List list(t);
        list.view->scrollTo(-300);
        t.touch(TouchPhase::Began, 300, 450); // row 6 (300 + 350 - 100 offset)
        t.touch(TouchPhase::Moved, 300, 450 + c.dy);
        EXPECT_EQ(t.stage().focus() == list.view, c.handedOver) << c.dy;
        if (c.handedOver) {
            // The drag continues from where the finger went down on the row, not from the hand-over point,
            // and the row heard that it lost the touch.
            EXPECT_DOUBLE_EQ(list.view->contentOffset(), -300 + c.dy) << c.dy;
            EXPECT_EQ(list.log, (std::vector<std::string>{"6:0", "6:3"}));
            t.touch(TouchPhase::Moved, 300, 450 + c.dy + 20);
            EXPECT_DOUBLE_EQ(list.view->contentOffset(), -300 + c.dy + 20);
            t.touch(TouchPhase::Ended, 300, 450 + c.dy + 20);
            EXPECT_EQ(list.log.size(), 2u); // the row got nothing more
        } else {
            EXPECT_EQ(list.view->contentOffset(), -300);
            EXPECT_EQ(list.log, (std::vector<std::string>{"6:0", "6:1"}));
        }
    }
}

TEST(ScrollView, MomentumIsBoundedByMaxVelocityAndDecaysWithFriction)
{
    TestPlatform t;
    List list(t);
    t.touch(TouchPhase::Began, 300, 700);
    for (int i = 1; i <= 5; ++i) {
        t.frames(1);
        t.touch(TouchPhase::Moved, 300, 700 - 60 * i); // 60 units a frame, far above the limit
    }
    t.touch(TouchPhase::Ended, 300, 400);
    EXPECT_DOUBLE_EQ(list.view->velocity(), -10);

    double offset = list.view->contentOffset();
    double expectedVelocity = -10;
    for (int frame = 0; frame < 5; ++frame) {
        t.frames(1);
        EXPECT_NEAR(list.view->contentOffset() - offset, expectedVelocity, 1e-9) << frame;
        offset = list.view->contentOffset();
        expectedVelocity *= 0.95;
        EXPECT_NEAR(list.view->velocity(), expectedVelocity, 1e-9);
    }
    t.advance(5000);
    EXPECT_FALSE(list.view->isMoving());
    // All of it: the start of the drag (-300) plus the geometric sum of the throw, about 10 / 0.05.
    EXPECT_NEAR(list.view->contentOffset(), -300 - 200, 2);
}

TEST(ScrollView, SpringsBackAtBothEnds)
{
    struct Case {
        double drag;
        double restsAt;
    } cases[] = {{300, 0}, {-3000, -1300}};
    for (const Case& c : cases) {
        TestPlatform t;
        List list(t);
        t.touch(TouchPhase::Began, 300, 400);
        t.touch(TouchPhase::Moved, 300, 400 + c.drag);
        EXPECT_TRUE(c.drag > 0 ? list.view->contentOffset() > 0 : list.view->contentOffset() < c.restsAt);
        t.advance(500); // the finger rests: no throw
        t.touch(TouchPhase::Ended, 300, 400 + c.drag);
        t.advance(2000);
        EXPECT_EQ(list.view->contentOffset(), c.restsAt) << c.drag;
        EXPECT_FALSE(list.view->isMoving());
    }
}

TEST(ScrollView, ScrollHeightScrollToAndLock)
{
    TestPlatform t;
    List list(t);
    EXPECT_EQ(list.view->scrollHeight(), 2000);
    list.view->scrollTo(-500, 300);
    t.advance(320);
    EXPECT_EQ(list.view->contentOffset(), -500);
    list.view->scrollTo(-99999);
    EXPECT_EQ(list.view->contentOffset(), -1300); // never past the end
    list.view->setScrollHeight(900);
    list.view->scrollTo(-99999);
    EXPECT_EQ(list.view->contentOffset(), -200);

    list.view->setLocked(true);
    t.touch(TouchPhase::Began, 300, 400);
    t.touch(TouchPhase::Moved, 300, 600);
    EXPECT_EQ(list.view->contentOffset(), -200);
}

TEST(ScrollView, RowsScrolledOutOfTheWindowTakeNoTouch)
{
    TestPlatform t;
    List list(t);
    list.view->scrollTo(-1000);
    EXPECT_EQ(t.stage().hitTest({300, 50}), nullptr);                          // above the window: row 9 is up there
    EXPECT_EQ(t.stage().hitTest({300, 150})->parent(), &list.view->content()); // row 10, at the top
}

} // namespace kv
