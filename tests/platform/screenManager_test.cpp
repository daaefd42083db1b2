/*
 * Drives the screen manager through screen changes and overlays and compares the order of
 * lifecycle calls with an expected log. A fixture registers screens that write into one shared
 * list; a test asks for a change, moves the clock past the effect and takes what was written in
 * between. The calls made at once and those made at the end of the effect are checked apart where
 * the order matters. Advances run a little over the effect's length, for example 420 for 400, so
 * that the effect has surely finished.
 */
#include "testPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {

using test::TestPlatform;

namespace {

// Screens that write their lifecycle into one shared log as "<name>:<event>".
struct LoggingScreen : Screen {
    // A reference to the fixture's list, so screens that exist side by side write into one
    // sequence and their order can be compared.
    std::vector<std::string>& log;
    bool keep;
    explicit LoggingScreen(std::vector<std::string>& l, bool k = false) : log(l), keep(k) {}
    // A parameter n is added to the entry, so {"n": 7} gives "create7" and proves that parameters
    // arrive.
    void create(Group& view, const nlohmann::json& params) override
    {
        log.push_back(name() + ":create" + (params.contains("n") ? params["n"].dump() : ""));
        // Covers the whole screen and takes touches, so a tap on it leaves two entries, one for
        // Began and one for Ended.
        auto* bg = view.add<RectShape>(720, 1280);
        bg->setAnchor(0, 0);
        bg->setOnTouch([this](const TouchEvent&) {
            log.push_back(name() + ":touch");
            return true;
        });
    }
    void show(Phase p, const nlohmann::json&) override
    {
        log.push_back(name() + (p == Phase::Will ? ":willShow" : ":didShow"));
    }
    void hide(Phase p) override { log.push_back(name() + (p == Phase::Will ? ":willHide" : ":didHide")); }
    void destroy() override { log.push_back(name() + ":destroy"); }
    // Decides what happens after hiding: with true the screen stays for a later return, with false
    // it is destroyed when the change ends.
    bool keepWhenHidden() const override { return keep; }
};

// The factories hold this, so a Fixture must stay in place. They build a new screen when called,
// which lets the tests tell a rebuilt screen from a kept one.
struct Fixture {
    TestPlatform t;
    std::vector<std::string> log;
    Fixture()
    {
        for (const char* n : {"homePage", "subPage", "pickerDialog"})
            t.screens().registerScreen(n, [this] { return std::make_unique<LoggingScreen>(log); });
        t.screens().registerScreen("listPage", [this] { return std::make_unique<LoggingScreen>(log, true); });
    }
    // Returns the entries since the last call and empties the log, so a check covers one step of a
    // test.
    std::vector<std::string> take()
    {
        auto out = log;
        log.clear();
        return out;
    }
};

} // namespace

// The new screen is created before the old one is told that it will hide, and the old one is gone
// before the new one has fully shown. The order is the same for the four effects tried, and even
// None ends only once time moves.
TEST(ScreenManager, LifecycleOrderOfAScreenChange)
{
    for (const Effect effect : {Effect::None, Effect::SlideFromRight, Effect::SlideFromLeft, Effect::CrossFade}) {
        Fixture f;
        f.t.screens().gotoScreen("homePage");
        f.t.advance(20);
        f.take();
        f.t.screens().gotoScreen("subPage", {effect, 400, {{"n", 7}}});
        EXPECT_EQ(f.take(), (std::vector<std::string>{"subPage:create7", "homePage:willHide", "subPage:willShow"}));
        EXPECT_EQ(f.t.screens().currentName(), "subPage");
        EXPECT_TRUE(f.t.screens().isTransitioning());
        f.t.advance(420);
        EXPECT_EQ(f.take(), (std::vector<std::string>{"homePage:didHide", "homePage:destroy", "subPage:didShow"}));
        EXPECT_FALSE(f.t.screens().isTransitioning());
        EXPECT_EQ(f.t.screens().find("homePage"), nullptr);
        Group* view = f.t.screens().current()->view();
        // Whatever the effect moved or faded, the view must end in its normal place and fully
        // opaque.
        EXPECT_EQ(view->x(), 0);
        EXPECT_EQ(view->alpha(), 1);
    }
}

TEST(ScreenManager, SlidesMoveBothScreensTheSameWay)
{
    struct Case {
        Effect effect;
        double newStartsAt, oldEndsAt;
    } cases[] = {{Effect::SlideFromRight, 720, -720}, {Effect::SlideFromLeft, -720, 720}};
    for (const Case& c : cases) {
        Fixture f;
        // listPage is used because it is kept: oldView is read after the change has ended, when a
        // screen that is not kept would already be destroyed.
        f.t.screens().gotoScreen("listPage");
        f.t.advance(20);
        Group* oldView = f.t.screens().current()->view();
        f.t.screens().gotoScreen("subPage", {c.effect, 400});
        Group* newView = f.t.screens().current()->view();
        EXPECT_EQ(newView->x(), c.newStartsAt);
        // Halfway through 400. The checks ask only for a value strictly between start and end, so
        // they do not depend on the curve of the movement.
        f.t.advance(200);
        EXPECT_GT(std::abs(newView->x()), 0);
        EXPECT_LT(std::abs(newView->x()), 720);
        // The product is positive when both have the same sign: with an end at -720, any x below 0
        // passes.
        EXPECT_GT(oldView->x() * c.oldEndsAt, 0); // the old one is on its way out, on the other side
        f.t.advance(220);
        EXPECT_EQ(newView->x(), 0);
        EXPECT_FALSE(oldView->isVisible()); // kept, hidden, put back in place for its return
        EXPECT_EQ(oldView->x(), 0);
    }
}

TEST(ScreenManager, KeptScreenComesBackWithoutBeingRebuilt)
{
    Fixture f;
    f.t.screens().gotoScreen("listPage");
    f.t.advance(20);
    // Held to compare addresses later: the same pointer after the return, and no create in the
    // log, show that the screen was not built again.
    Screen* list = f.t.screens().current();
    f.t.screens().gotoScreen("subPage", {Effect::SlideFromRight, 400});
    f.t.advance(420);
    EXPECT_EQ(f.t.screens().find("listPage"), list);
    f.take();
    f.t.screens().gotoScreen("listPage", {Effect::SlideFromLeft, 400});
    f.t.advance(420);
    EXPECT_EQ(f.take(), (std::vector<std::string>{"subPage:willHide", "listPage:willShow", "subPage:didHide",
                                                  "subPage:destroy", "listPage:didShow"}));
    EXPECT_EQ(f.t.screens().current(), list);
    EXPECT_TRUE(list->view()->isVisible());
    EXPECT_EQ(f.t.screens().previousName(), "subPage");

    // Leaves listPage hidden once more but kept. removeHidden() then destroys it and nothing else,
    // since homePage is current and subPage has already gone.
    f.t.screens().gotoScreen("homePage");
    f.t.advance(20);
    f.take();
    f.t.screens().removeHidden();
    EXPECT_EQ(f.take(), (std::vector<std::string>{"listPage:destroy"}));
    EXPECT_EQ(f.t.screens().find("listPage"), nullptr);
}

TEST(ScreenManager, RemoveScreenLeavesTheCurrentOneAlone)
{
    Fixture f;
    f.t.screens().gotoScreen("listPage");
    f.t.advance(20);
    // Asked about the current screen, the call does nothing. The same call destroys listPage once
    // another screen has taken its place.
    f.t.screens().removeScreen("listPage");
    EXPECT_NE(f.t.screens().current(), nullptr);
    f.t.screens().gotoScreen("homePage");
    f.t.advance(20);
    f.take();
    f.t.screens().removeScreen("listPage");
    EXPECT_EQ(f.take(), (std::vector<std::string>{"listPage:destroy"}));
}

TEST(ScreenManager, PreviousNameFollowsEachChange)
{
    Fixture f;
    EXPECT_EQ(f.t.screens().previousName(), "");
    EXPECT_EQ(f.t.screens().currentName(), "");
    // Each pair is the screen to go to and the name expected as previous afterwards. At first
    // there is none, which reads as an empty name.
    const std::pair<const char*, const char*> steps[] = {
        {"homePage", ""}, {"subPage", "homePage"}, {"homePage", "subPage"}};
    for (const auto& [go, previous] : steps) {
        f.t.screens().gotoScreen(go, {Effect::CrossFade, 100});
        f.t.advance(120);
        EXPECT_EQ(f.t.screens().previousName(), previous) << go;
    }
}

// For a while two homePage screens exist, so the log shows the new one's create before the old
// one's willHide under the same name.
TEST(ScreenManager, GoingToTheCurrentScreenRebuildsIt)
{
    Fixture f;
    f.t.screens().gotoScreen("homePage");
    f.t.advance(20);
    Screen* first = f.t.screens().current();
    f.take();
    f.t.screens().gotoScreen("homePage", {Effect::CrossFade, 400});
    f.t.advance(420);
    EXPECT_EQ(f.take(), (std::vector<std::string>{"homePage:create", "homePage:willHide", "homePage:willShow",
                                                  "homePage:didHide", "homePage:destroy", "homePage:didShow"}));
    // The new screen is created while the first still lives, so the two can't share an address and
    // comparing the pointers is enough.
    EXPECT_NE(f.t.screens().current(), first);
    EXPECT_EQ(f.t.stage().findById("none"), nullptr);
}

TEST(ScreenManager, ChangeAskedDuringATransitionWaitsForItsEnd)
{
    Fixture f;
    f.t.screens().gotoScreen("homePage", {Effect::CrossFade, 400});
    // Asked for while homePage is still fading in, so it is held back and the current name stays
    // homePage.
    f.t.screens().gotoScreen("subPage", {Effect::CrossFade, 400});
    EXPECT_EQ(f.t.screens().currentName(), "homePage");
    f.t.advance(420);
    EXPECT_EQ(f.t.screens().currentName(), "subPage");
    // The waiting change starts by itself when the first one ends, within the same advance, and
    // then needs its own 400.
    EXPECT_TRUE(f.t.screens().isTransitioning());
    f.t.advance(420);
    EXPECT_EQ(f.take(), (std::vector<std::string>{"homePage:create", "homePage:willShow", "homePage:didShow",
                                                  "subPage:create", "homePage:willHide", "subPage:willShow",
                                                  "homePage:didHide", "homePage:destroy", "subPage:didShow"}));
}

TEST(ScreenManager, OverlayLifecycleAndModalBlocking)
{
    Fixture f;
    f.t.screens().gotoScreen("homePage");
    f.t.advance(20);
    f.take();
    // The screen below gets no hide call, as it stays in view under the overlay; the log holds
    // entries from pickerDialog alone.
    f.t.screens().showOverlay("pickerDialog", {Effect::SlideUp, 300});
    EXPECT_EQ(f.take(), (std::vector<std::string>{"pickerDialog:create", "pickerDialog:willShow"}));
    // SlideUp starts one full screen height down, just below the lower edge.
    EXPECT_EQ(f.t.screens().overlay()->view()->y(), 1280);
    f.t.advance(320);
    EXPECT_EQ(f.take(), (std::vector<std::string>{"pickerDialog:didShow"}));
    EXPECT_EQ(f.t.screens().overlayName(), "pickerDialog");
    EXPECT_EQ(f.t.screens().overlayParent(), f.t.screens().current());

    // The overlay's own content takes touches; the screen underneath never does.
    f.t.tap(100, 100);
    EXPECT_EQ(f.take(), (std::vector<std::string>{"pickerDialog:touch", "pickerDialog:touch"}));
    // With its background hidden the overlay has nothing left to take the touch. The tap must
    // still count as taken and must not reach homePage, so the log stays empty.
    f.t.screens().overlay()->view()->child(0)->setVisible(false);
    EXPECT_TRUE(f.t.tap(100, 100)); // the blocker answers
    EXPECT_TRUE(f.take().empty());

    f.t.screens().hideOverlay(Effect::ZoomOutInFade, 400);
    EXPECT_EQ(f.take(), (std::vector<std::string>{"pickerDialog:willHide"}));
    f.t.advance(420);
    EXPECT_EQ(f.take(), (std::vector<std::string>{"pickerDialog:didHide", "pickerDialog:destroy"}));
    EXPECT_EQ(f.t.screens().overlay(), nullptr);
    // With the overlay gone the blocking is gone too, and homePage hears the tap again.
    f.t.tap(100, 100);
    EXPECT_EQ(f.take(), (std::vector<std::string>{"homePage:touch", "homePage:touch"}));
}

TEST(ScreenManager, OverlayEffectsEndAtRestOrGone)
{
    for (const Effect close : {Effect::SlideDown, Effect::Fade, Effect::ZoomOutInFade, Effect::None}) {
        Fixture f;
        f.t.screens().gotoScreen("homePage");
        f.t.screens().showOverlay("pickerDialog", {Effect::Fade, 200});
        // Half of the 200 has passed, so the alpha must lie strictly between 0 and 1.
        f.t.advance(100);
        Group* view = f.t.screens().overlay()->view();
        EXPECT_GT(view->alpha(), 0);
        EXPECT_LT(view->alpha(), 1);
        f.t.advance(120);
        EXPECT_EQ(view->alpha(), 1);
        // Closing destroys the overlay, so view must not be used after this point.
        f.t.screens().hideOverlay(close, 400);
        f.t.advance(420);
        EXPECT_EQ(f.t.screens().overlay(), nullptr) << static_cast<int>(close);
    }
}

TEST(ScreenManager, UnknownScreenIsReportedAndChangesNothing)
{
    Fixture f;
    f.t.screens().gotoScreen("homePage");
    f.t.advance(20);
    // A name that was not registered gives one console line and starts no transition, so homePage
    // stays current.
    f.t.screens().gotoScreen("nowhere");
    f.t.advance(20);
    EXPECT_EQ(f.t.screens().currentName(), "homePage");
    EXPECT_FALSE(f.t.screens().isTransitioning());
    EXPECT_EQ(f.t.console().takeLines().size(), 1u);
}

TEST(ScreenManager, ErrorInALifecycleCallReachesTheListener)
{
    Fixture f;
    std::vector<std::string> errors;
    setUnhandledErrorListener([&](const std::string& m, const std::string&) {
        errors.push_back(m);
        return true;
    });
    struct Broken : Screen {
        void create(Group&, const nlohmann::json&) override {}
        void show(Phase p, const nlohmann::json&) override
        {
            // Throws at the very end of the change, when the effect is over and just the last call
            // remains.
            if (p == Phase::Did)
                throw std::runtime_error("didShow failed");
        }
    };
    f.t.screens().registerScreen("broken", [] { return std::make_unique<Broken>(); });
    f.t.screens().gotoScreen("broken", {Effect::SlideFromRight, 100});
    f.t.advance(120);
    EXPECT_EQ(errors, (std::vector<std::string>{"didShow failed"}));
    // A further change must still work, which shows that the exception did not leave the manager
    // stuck in the broken transition.
    f.t.screens().gotoScreen("homePage");
    f.t.advance(20);
    EXPECT_EQ(f.t.screens().currentName(), "homePage");
}

} // namespace kv
