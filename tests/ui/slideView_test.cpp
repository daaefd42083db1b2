/*
 * Drives a SlideView with scripted touches, wheel events and clock steps, and checks which page
 * ends up in the middle. Pager builds the view on a test stage with picture sizes from a map, so
 * no image files are needed. A typical test jumps to a page, sends a gesture, lets the slide run
 * out and then compares the page centres. Since the slide is timed, positions are final only after
 * settle(). The later tests cover wheel and touchpad gestures, which share the page logic but have
 * their own rules for where one gesture ends.
 */
#include "ui/slideView.h"

#include "platform/display/shapes.h"
#include "tests/platform/testPlatform.h"

#include <gtest/gtest.h>

#include <map>

namespace kv {
namespace {

using test::TestPlatform;

// Page centres for a view 720 wide: the current page at 360 and its neighbours one full width
// away, at 360 + 720 and 360 - 720.
constexpr double kMiddle = 360, kRight = 1080, kLeft = -360;
constexpr double kFrameHeight = 400;
constexpr double kTouchY = 200;

// Picture sizes by file name; anything else is unreadable.
class SizedImages : public Images {
public:
    std::map<std::string, Size> sizes;
    std::optional<Size> sizeOf(const std::string& path) override
    {
        // Only the part after the last slash is looked up, because the folder in front differs
        // from run to run. Without a slash the search gives npos, and npos + 1 wraps to 0, so the
        // whole text is used.
        const auto name = path.substr(path.find_last_of('/') + 1);
        const auto it = sizes.find(name);
        return it == sizes.end() ? std::nullopt : std::optional<Size>(it->second);
    }
    bool scaleToJpeg(const std::string&, const std::string&, int, double) override { return false; }
};

// The stage owns the view and the platform owns the images, so both pointers are plain observers.
// They hold only as long as the TestPlatform beside them.
struct Pager {
    TestPlatform t;
    SlideView* view = nullptr;
    SizedImages* images = nullptr;

    explicit Pager(int pages, std::map<std::string, Size> sizes = {})
    {
        auto owned = std::make_unique<SizedImages>();
        owned->sizes = std::move(sizes);
        images = owned.get();
        // The image source has to be in place before the view is created, since the view sizes its
        // pictures from it. The plain pointer is taken first because the move empties owned.
        t.p.images = std::move(owned);
        std::vector<std::string> files;
        for (int i = 1; i <= pages; ++i)
            files.push_back("p" + std::to_string(i) + ".png");
        view = t.stage().add<SlideView>(files, BaseDir::Temporary, 720, kFrameHeight);
    }

    double centre(int n) const { return view->page(n).x(); }

    // A finger drag of dx units, in five moves, then lifted; the slide is then let run to its end.
    void drag(double dx, int finger = 1)
    {
        const double x0 = 400;
        t.touch(TouchPhase::Began, x0, kTouchY, finger);
        // The fifth move already reaches the full dx, so the release adds no distance of its own.
        for (int i = 1; i <= 5; ++i)
            t.touch(TouchPhase::Moved, x0 + dx * i / 5, kTouchY, finger);
        t.touch(TouchPhase::Ended, x0 + dx, kTouchY, finger);
        settle();
    }
    // Runs a little past the slide's length so that its last step is surely done.
    void settle() { t.advance(SlideView::kSlideMs + 50); }

    // The current page in the middle and its neighbours at their sides.
    void expectSettledOn(int n) const
    {
        // A neighbour is checked only where one exists, so this also works for the first, the last
        // and a single page.
        EXPECT_EQ(view->imgNum(), n);
        EXPECT_DOUBLE_EQ(centre(n), kMiddle);
        if (n > 1) {
            EXPECT_DOUBLE_EQ(centre(n - 1), kLeft);
        }
        if (n < view->pageCount()) {
            EXPECT_DOUBLE_EQ(centre(n + 1), kRight);
        }
    }
};

TEST(SlideView, DragPastSixtyUnitsPagesOtherwiseSpringsBack)
{
    // The limit is strict: -61 turns the page and -60 does not. A negative dx leads to the next
    // page. Where there is no page in that direction, even a drag of 300 springs back.
    struct Case {
        int pages, startPage;
        double dx;
        int endPage;
    } cases[] = {
        {3, 1, -61, 2},  {3, 1, -60, 1},  {3, 1, 61, 1}, // the first page springs back to the right
        {3, 2, 61, 1},   {3, 2, -61, 3},  {3, 2, 60, 2}, {3, 2, -30, 2},
        {3, 3, -61, 3},  {3, 3, -300, 3}, {3, 3, 61, 2}, // and the last to the left
        {1, 1, -200, 1}, {1, 1, 200, 1},                 // a single page never changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages, page " << c.startPage << ", dx " << c.dx);
        Pager pager(c.pages);
        pager.view->jumpToImage(c.startPage);
        pager.drag(c.dx);
        pager.expectSettledOn(c.endPage);
    }
}

TEST(SlideView, NeighboursFollowTheFingerAndThePageHoldsTheFocusMark)
{
    Pager pager(3);
    pager.view->jumpToImage(2);
    pager.t.touch(TouchPhase::Began, 400, kTouchY);
    EXPECT_TRUE(pager.view->isFocus(2));
    // The page holds the stage's focus, so later moves reach it even when the finger has left its
    // area.
    EXPECT_EQ(pager.t.stage().focus(), &pager.view->page(2));
    pager.t.touch(TouchPhase::Moved, 350, kTouchY);
    pager.t.touch(TouchPhase::Moved, 300, kTouchY);
    // The finger went from 400 to 300, so all three pages stand 100 to the left of their resting
    // places.
    EXPECT_DOUBLE_EQ(pager.centre(1), kLeft - 100);
    EXPECT_DOUBLE_EQ(pager.centre(2), kMiddle - 100);
    EXPECT_DOUBLE_EQ(pager.centre(3), kRight - 100);
    // Dragged past the first page while the finger is down: the pages move freely.
    pager.t.touch(TouchPhase::Moved, 900, kTouchY);
    EXPECT_DOUBLE_EQ(pager.centre(2), kMiddle + 500);
    // The release counts from where the finger came down, not from the last move: 420 - 400 is 20,
    // below the limit, although the page had been 500 to the right.
    pager.t.touch(TouchPhase::Ended, 420, kTouchY);
    EXPECT_FALSE(pager.view->isFocus(2));
    EXPECT_EQ(pager.t.stage().focus(), nullptr);
    pager.settle();
    pager.expectSettledOn(2);
}

TEST(SlideView, SecondFingerIsIgnored)
{
    Pager pager(3);
    pager.t.stage().setMultitouch(true);
    pager.t.touch(TouchPhase::Began, 400, kTouchY, 1);
    pager.t.touch(TouchPhase::Began, 500, kTouchY, 2);
    // Finger 2 travels 400 to the left, far more than a page turn needs, so following it by
    // mistake would show at once. Finger 1 then moves 100 and turns the page.
    pager.t.touch(TouchPhase::Moved, 100, kTouchY, 2);
    pager.t.touch(TouchPhase::Ended, 100, kTouchY, 2);
    EXPECT_DOUBLE_EQ(pager.centre(1), kMiddle); // the second finger moved nothing
    EXPECT_TRUE(pager.view->isFocus(1));        // and the first is still followed
    pager.t.touch(TouchPhase::Moved, 300, kTouchY, 1);
    pager.t.touch(TouchPhase::Ended, 300, kTouchY, 1);
    pager.settle();
    pager.expectSettledOn(2);

    // With multi-touch off the stage never delivers the second finger at all.
    Pager single(3);
    single.t.touch(TouchPhase::Began, 400, kTouchY, 1);
    single.t.touch(TouchPhase::Began, 500, kTouchY, 2);
    single.t.touch(TouchPhase::Moved, 100, kTouchY, 2);
    // Finger 1 has moved only 10, so the view stays on page 1 unless the 400 of finger 2 were
    // counted.
    single.t.touch(TouchPhase::Ended, 390, kTouchY, 1);
    single.settle();
    single.expectSettledOn(1);
}

TEST(SlideView, CancelledTouchSettlesAndReleasesTheFocus)
{
    Pager pager(3);
    // The drag is 50, too short to turn the page anyway. The point is that a cancelled touch drops
    // the focus and the drag state; if it did not, the next drag could not begin.
    pager.t.touch(TouchPhase::Began, 400, kTouchY);
    pager.t.touch(TouchPhase::Moved, 350, kTouchY);
    pager.t.touch(TouchPhase::Cancelled, 350, kTouchY);
    EXPECT_FALSE(pager.view->isFocus(1));
    EXPECT_EQ(pager.t.stage().focus(), nullptr);
    pager.settle();
    pager.expectSettledOn(1);
    pager.drag(-100); // and the next touch is followed as usual
    pager.expectSettledOn(2);
}

TEST(SlideView, DragHandlerThatTakesTheTouchAwayMakesTheViewSpringBack)
{
    Pager pager(3);
    auto* list = pager.t.stage().add<RectShape>(10, 10);
    list->setOnTouch([](const TouchEvent&) { return true; });
    int moves = 0;
    // The handler runs inside the view's own move handling, so the view must notice afterwards
    // that the focus has gone. It returns false, and the first move still shifts the page by 5.
    pager.view->setOnDrag([&](const TouchEvent& e) {
        ++moves;
        if (std::abs(e.y - e.yStart) > 10)
            pager.t.stage().setFocus(list, e.finger); // as a scroll view's takeFocus does
        return false;
    });
    pager.t.touch(TouchPhase::Began, 400, kTouchY);
    pager.t.touch(TouchPhase::Moved, 395, kTouchY + 5);
    EXPECT_DOUBLE_EQ(pager.centre(1), kMiddle - 5);
    // 40 units down exceeds the handler's 10, so the focus goes to the list during this move. The
    // view must then give up the drag by itself, as no release will reach it.
    pager.t.touch(TouchPhase::Moved, 300, kTouchY + 40);
    EXPECT_EQ(pager.t.stage().focus(), list);
    EXPECT_FALSE(pager.view->isFocus(1));
    pager.t.touch(TouchPhase::Ended, 200, kTouchY + 80); // goes to the list now
    // The release at 200 would have meant a drag of 200 and a page turn, but the handler was not
    // called for it.
    EXPECT_EQ(moves, 2);
    pager.settle();
    pager.expectSettledOn(1);
}

TEST(SlideView, GrabbingDuringASlideStopsItWhereItStands)
{
    // nextImage makes page 2 current at once and slides it in from the right. The two assertions
    // make sure that the grab really happens midway.
    Pager pager(3);
    pager.view->nextImage();
    pager.t.advance(100);
    const double grabbedAt = pager.centre(2);
    ASSERT_GT(grabbedAt, kMiddle);
    ASSERT_LT(grabbedAt, kRight);
    pager.t.touch(TouchPhase::Began, 400, kTouchY);
    pager.t.touch(TouchPhase::Moved, 410, kTouchY);
    // 200 ms pass with the finger down. If the slide were still running it would have carried the
    // page on, but it stays at the grab position plus the 10 the finger moved.
    pager.t.advance(200);
    EXPECT_DOUBLE_EQ(pager.centre(2), grabbedAt + 10);
    pager.t.touch(TouchPhase::Ended, 410, kTouchY);
    pager.settle();
    pager.expectSettledOn(2);
}

TEST(SlideView, JumpToImagePlacesEveryPage)
{
    // Pages before the current one are all stacked at the left place and not spread out further,
    // so pages 1 and 2 share -360.
    Pager pager(4);
    pager.view->jumpToImage(3);
    EXPECT_EQ(pager.view->imgNum(), 3);
    EXPECT_DOUBLE_EQ(pager.centre(1), kLeft);
    EXPECT_DOUBLE_EQ(pager.centre(2), kLeft);
    EXPECT_DOUBLE_EQ(pager.centre(3), kMiddle);
    EXPECT_DOUBLE_EQ(pager.centre(4), kRight);
    pager.view->jumpToImage(9); // no such page: nothing moves
    EXPECT_EQ(pager.view->imgNum(), 3);
}

TEST(SlideView, PicturesTakeTheFrameWidthAndAreClippedToItsHeight)
{
    // p1 is taller than the frame at 720 wide, p2 lower, p3 unreadable.
    Pager pager(3, {{"p1.png", {360, 300}}, {"p2.png", {1440, 400}}});
    for (int n = 1; n <= 3; ++n) {
        const auto clip = pager.view->page(n).clip();
        ASSERT_TRUE(clip.has_value());
        EXPECT_DOUBLE_EQ(clip->width, 720);
        EXPECT_DOUBLE_EQ(clip->height, kFrameHeight);
        EXPECT_EQ(pager.view->page(n).id(), "slide-" + std::to_string(n));
    }
    // Relies on the picture being the first child of its page; the cast is not checked.
    const auto picture = [&](int n) { return static_cast<ImageObject*>(pager.view->page(n).child(0)); };
    EXPECT_DOUBLE_EQ(picture(1)->height(), 600);
    EXPECT_DOUBLE_EQ(picture(2)->height(), 200);
    EXPECT_DOUBLE_EQ(picture(2)->contentBounds().y, 100); // centred in the frame
    EXPECT_DOUBLE_EQ(picture(3)->height(), kFrameHeight);
    EXPECT_EQ(picture(1)->baseDir(), BaseDir::Temporary);
}

TEST(SlideView, CleanUpStopsListening)
{
    // A drag of 200 would turn the page on a listening view. Here it must neither move it nor take
    // the focus.
    Pager pager(3);
    pager.view->cleanUp();
    pager.drag(-200);
    pager.expectSettledOn(1);
    EXPECT_EQ(pager.t.stage().focus(), nullptr);
}

} // namespace
} // namespace kv

namespace kv {
namespace {

// One wheel event of a script. The short default gap keeps events in one gesture; a test that
// needs a pause gives its own.
struct Wheel {
    WheelPhase phase;
    double dx, dy;
    double afterMs = 16; // time since the previous event
};

// A gesture turns at most one page, however far it goes: -30 and -40 pass the limit, and the
// further -80 and the momentum after the end are swallowed. A new Began allows the next page.
// Mouse notches have no phases, so time separates them: 50 ms apart they are one burst, 400 ms
// apart they are two. Mostly vertical movement is left unconsumed for others.
TEST(SlideView, SidewaysWheelOrTouchpadSwipeMovesOnePage)
{
    struct Case {
        const char* what;
        int startPage;
        std::vector<Wheel> events;
        int endPage;
        bool consumed; // the last event
    } cases[] = {
        {"touchpad swipe left",
         1,
         {{WheelPhase::Began, 0, 0},
          {WheelPhase::Moved, -30, 2},
          {WheelPhase::Moved, -40, 0},
          {WheelPhase::Moved, -80, 0},
          {WheelPhase::Ended, 0, 0},
          {WheelPhase::Momentum, -50, 0}},
         2,
         true},
        {"touchpad swipe right",
         2,
         {{WheelPhase::Began, 0, 0}, {WheelPhase::Moved, 70, 0}, {WheelPhase::Ended, 0, 0}},
         1,
         true},
        {"short swipe",
         1,
         {{WheelPhase::Began, 0, 0}, {WheelPhase::Moved, -50, 0}, {WheelPhase::Ended, 0, 0}},
         1,
         true},
        {"two swipes",
         1,
         {{WheelPhase::Began, 0, 0},
          {WheelPhase::Moved, -100, 0},
          {WheelPhase::Ended, 0, 0},
          {WheelPhase::Began, 0, 0},
          {WheelPhase::Moved, -100, 0},
          {WheelPhase::Ended, 0, 0}},
         3,
         true},
        {"past the last page", 3, {{WheelPhase::Moved, -100, 0}}, 3, true},
        {"mouse notches in one burst", 1, {{WheelPhase::None, -100, 0}, {WheelPhase::None, -100, 0, 50}}, 2, true},
        {"mouse notches apart", 1, {{WheelPhase::None, -100, 0}, {WheelPhase::None, -100, 0, 400}}, 3, true},
        {"vertical wheel", 1, {{WheelPhase::None, -20, -100}}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pager pager(3);
        pager.view->jumpToImage(c.startPage);
        bool consumed = false;
        for (const Wheel& w : c.events) {
            // The clock moves before the event is sent, so afterMs is the pause in front of it.
            pager.t.advance(w.afterMs);
            WheelEvent e;
            e.phase = w.phase;
            e.x = 360;
            e.y = kTouchY;
            e.dx = w.dx;
            e.dy = w.dy;
            // Overwritten each time, so only the answer to the last event is compared. A sideways
            // event counts as consumed even when no page turns.
            consumed = pager.t.stage().dispatchWheel(e);
        }
        EXPECT_EQ(consumed, c.consumed);
        pager.settle();
        pager.expectSettledOn(c.endPage);
    }
}

TEST(SlideView, WheelIsIgnoredWhileAFingerDragsAndAfterCleanUp)
{
    Pager pager(3);
    WheelEvent e;
    e.x = 360;
    e.y = kTouchY;
    e.dx = -100;
    pager.t.touch(TouchPhase::Began, 400, kTouchY);
    // While a finger is down the view refuses the wheel, so two inputs do not move the pages at
    // once.
    EXPECT_FALSE(pager.t.stage().dispatchWheel(e));
    pager.t.touch(TouchPhase::Ended, 400, kTouchY);
    pager.view->cleanUp();
    // Longer than the 400 ms that separates two notches above, so the refusal that follows comes
    // from cleanUp and not from an earlier wheel event.
    pager.t.advance(500);
    EXPECT_FALSE(pager.t.stage().dispatchWheel(e));
    pager.settle();
    pager.expectSettledOn(1);
}

} // namespace
} // namespace kv
