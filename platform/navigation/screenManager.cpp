/*
 * Switches between named screens and shows one modal overlay above them, running a single
 * transition at a time. A public call either starts its Impl counterpart at once or, while a
 * transition runs, joins a queue. The end step of a transition calls the late lifecycle hooks and
 * then next(), which starts the oldest queued request. Screens live in one list that current and
 * leavingScreen point into, while the overlay has its own record and a touch blocker beneath it. A
 * request has to reach next() on every way out, or the queue stalls.
 */
#include "platform/navigation/screenManager.h"

#include "platform/core/console.h"
#include "platform/core/errors.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/display/stage.h"
#include "platform/display/tween.h"
#include "platform/native/nativeField.h"
#include "platform/native/natives.h"
#include "platform/navigation/modalLayer.h"
#include "platform/platform.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace kv {

namespace {

// One created screen or overlay. The record owns the screen object but not the view, which belongs
// to its layer and has to be removed separately.
struct Live {
    std::string name;
    std::unique_ptr<Screen> screen;
    Group* view = nullptr;
};

// Without a stage the fallback of 720 by 1280 keeps the slide and zoom distances computable.
Size contentSize()
{
    if (Stage* s = Stage::current())
        return {s->contentWidth(), s->contentHeight()};
    return {720, 1280};
}

// The slide, fade and zoom effects change nothing but position, scale and alpha, so these three
// settings undo whatever an earlier transition left on a view.
void resetView(Group& v)
{
    v.setPosition(0, 0);
    v.setScale(1);
    v.setAlpha(1);
}

// Where a view starts when it comes in with `effect`; it then moves to its resting place.
void placeEntering(Group& v, Effect effect)
{
    const Size area = contentSize();
    resetView(v);
    switch (effect) {
    case Effect::CrossFade:
    case Effect::Fade:
        v.setAlpha(0);
        break;
    case Effect::SlideFromRight:
        v.setX(area.width);
        break;
    case Effect::SlideFromLeft:
        v.setX(-area.width);
        break;
    case Effect::SlideUp:
        v.setY(area.height);
        break;
    case Effect::SlideDown:
        v.setY(-area.height);
        break;
    case Effect::ZoomOutInFade:
        v.setAlpha(0);
        v.setScale(1.5);
        // Scaling works from the top left corner, so the view is shifted to keep its centre in
        // place. With a width of 720, x is 360 * -0.5 = -180, and the middle lands at -180 + 1.5 *
        // 360 = 360, as at rest.
        v.setPosition(area.width / 2 * (1 - 1.5), area.height / 2 * (1 - 1.5));
        break;
    case Effect::None:
        break;
    }
}

// Where a view goes when it leaves with `effect` (for a screen change, the one the new screen enters with).
TweenSpec leaving(Effect effect)
{
    const Size area = contentSize();
    // Properties left unset here are not part of the tween, so a slide leaves alpha and scale
    // alone.
    TweenSpec t;
    switch (effect) {
    case Effect::CrossFade:
    case Effect::Fade:
        t.alpha = 0;
        break;
    case Effect::SlideFromRight: // the old screen makes way to the left
        t.x = -area.width;
        break;
    case Effect::SlideFromLeft:
        t.x = area.width;
        break;
    case Effect::SlideUp:
        t.y = -area.height;
        break;
    case Effect::SlideDown:
        t.y = area.height;
        break;
    case Effect::ZoomOutInFade: // shrink towards the centre while fading
        t.alpha = 0;
        t.xScale = t.yScale = 0.5;
        // The same centring as on entering, for half size: with a width of 720, x becomes 180, and
        // 180 + 0.5 * 360 is again 360.
        t.x = area.width / 2 * (1 - 0.5);
        t.y = area.height / 2 * (1 - 0.5);
        break;
    case Effect::None:
        break;
    }
    return t;
}

// Sets every property that placeEntering may have changed, so one target serves all effects.
TweenSpec arriving()
{
    TweenSpec t;
    t.x = 0;
    t.y = 0;
    t.xScale = t.yScale = 1;
    t.alpha = 1;
    return t;
}

bool animates(Effect e, double ms)
{
    return e != Effect::None && ms > 0;
}

} // namespace

// The state behind the manager. Its methods start requests without looking at transitioning; the
// public methods do that check, and next() calls in here directly.
struct ScreenManager::Impl {
    Group& root;
    Group* screenLayer = nullptr;
    Group* overlayLayer = nullptr;
    std::map<std::string, Factory> factories;
    // The records are held by pointer so that a Live* stays valid when the vector grows or another
    // entry is erased.
    std::vector<std::unique_ptr<Live>> screens; // current and kept hidden ones, plus one leaving
    Live* current = nullptr;
    // Set from the start of a screen change until its end step, which keeps removeScreen and
    // removeHidden away from a screen that is still moving out.
    Live* leavingScreen = nullptr;
    std::string previous;
    std::unique_ptr<Live> overlay;
    // Exists together with the overlay; both are removed in the same step.
    DisplayObject* blocker = nullptr;
    bool transitioning = false;
    std::deque<std::function<void()>> waiting;
    // Its number is never read. End steps hold a weak reference to it, which expires with this
    // object, so a tween or posted task that ends later does nothing.
    std::shared_ptr<int> life = std::make_shared<int>(0);

    // The overlay layer is added second so that overlays lie above the screens.
    explicit Impl(Group& r) : root(r)
    {
        screenLayer = root.add<Group>();
        overlayLayer = root.add<Group>();
    }

    // Runs `finish` when the transition is over: after its tween, or after the current event for an
    // immediate change (the screen that asked is still running its handler).
    void runTransition(Group* view, TweenSpec setup, double ms, Effect effect, std::function<void()> finish)
    {
        std::weak_ptr<int> alive = life;
        auto guardedFinish = [alive, finish = std::move(finish)] {
            if (alive.lock())
                finish();
        };
        // Even an immediate change ends through the scheduler, so it counts as a transition until
        // then and requests made meanwhile are queued.
        if (!animates(effect, ms) || !view) {
            platform().scheduler.post([guardedFinish] { guarded("transition end", guardedFinish); });
            return;
        }
        setup.time = ms;
        setup.easing = Easing::Linear;
        setup.onComplete = guardedFinish;
        Tweens::to(view, std::move(setup));
    }

    // The destroy hook runs while the view still exists, and the view is removed after it. The
    // record itself stays; the caller has to erase or reset it.
    void destroyLive(Live& l, bool callDestroy)
    {
        if (callDestroy)
            guarded("screen destroy", [&] { l.screen->destroy(); });
        if (l.view)
            l.view->removeSelf();
        l.view = nullptr;
    }

    // Frees the screen object too, so no pointer to this record or its screen may be used
    // afterwards.
    void erase(Live* l)
    {
        std::erase_if(screens, [&](const auto& p) { return p.get() == l; });
    }

    // Finds a hidden screen that can be shown again. The current one is skipped, so going to the
    // name already showing builds a second instance: from "a" to "a", the old "a" leaves while a
    // new one enters.
    Live* findKept(const std::string& name)
    {
        for (auto& l : screens)
            if (l->name == name && l.get() != current && l.get() != leavingScreen)
                return l.get();
        return nullptr;
    }

    // Ends the overlay without animation, giving it both hide phases in a row. Callers set
    // transitioning first, so a change requested by one of these hooks is queued instead of
    // starting in the middle.
    void dropOverlayAtOnce()
    {
        if (!overlay)
            return;
        guarded("overlay hide", [&] { overlay->screen->hide(Phase::Will); });
        guarded("overlay hide", [&] { overlay->screen->hide(Phase::Did); });
        destroyLive(*overlay, true);
        overlay.reset();
        if (blocker)
            blocker->removeSelf();
        blocker = nullptr;
    }

    void next()
    {
        transitioning = false;
        if (waiting.empty())
            return;
        // The request is taken off the queue before it runs, because it may itself call next() or
        // lead to new entries. With B and C waiting, the end of A starts B, and C stays until B
        // has ended.
        auto fn = std::move(waiting.front());
        waiting.pop_front();
        fn();
    }

    void gotoScreen(const std::string& name, const Transition& t);
    void showOverlay(const std::string& name, const Transition& t);
    void hideOverlay(Effect effect, double ms);
};

void ScreenManager::Impl::gotoScreen(const std::string& name, const Transition& t)
{
    auto factory = factories.find(name);
    // Checked before anything is touched, so an unknown name leaves the current screen and the
    // overlay as they are.
    if (factory == factories.end()) {
        consoleLine("No screen registered as " + name);
        next();
        return;
    }
    transitioning = true;
    dropOverlayAtOnce();

    Live* old = current;
    Live* fresh = findKept(name);
    const bool reused = fresh != nullptr;
    previous = old ? old->name : "";
    if (!fresh) {
        auto l = std::make_unique<Live>();
        l->name = name;
        guarded("screen create", [&] { l->screen = factory->second(); });
        if (!l->screen) {
            consoleLine("The factory of " + name + " made no screen");
            next();
            return;
        }
        l->view = screenLayer->add<Group>();
        l->screen->m_name = name;
        l->screen->m_view = l->view;
        fresh = l.get();
        screens.push_back(std::move(l));
    }
    // Switched before any hook runs, so create, hide(Will) and show(Will) already see the incoming
    // screen as current and the outgoing one as previous.
    current = fresh;
    leavingScreen = old;
    fresh->view->setVisible(true);
    fresh->view->toFront();
    placeEntering(*fresh->view, t.effect == Effect::CrossFade ? Effect::Fade : t.effect);
    // A kept screen was created on an earlier visit; it gets the new params through show alone.
    if (!reused)
        guarded("screen create", [&] { fresh->screen->create(*fresh->view, t.params); });

    if (old)
        guarded("screen hide", [&] { old->screen->hide(Phase::Will); });
    guarded("screen show", [&] { fresh->screen->show(Phase::Will, t.params); });

    // The old view moves for the same time as the new one but carries no end step. The new view's
    // tween alone ends the change, so it ends once.
    if (old && old->view && animates(t.effect, t.ms)) {
        TweenSpec out = leaving(t.effect);
        out.time = t.ms;
        Tweens::to(old->view, std::move(out));
    }
    // Copied because t belongs to the caller and is gone by the time the end step runs.
    const nlohmann::json params = t.params;
    runTransition(fresh->view, arriving(), t.ms, t.effect, [this, old, fresh, params] {
        leavingScreen = nullptr;
        if (old) {
            guarded("screen hide", [&] { old->screen->hide(Phase::Did); });
            if (old->screen->keepWhenHidden()) {
                old->view->setVisible(false);
                // After sliding out the view may rest at x = -720, so it is put back while hidden.
                resetView(*old->view);
            } else {
                destroyLive(*old, true);
                erase(old);
            }
        }
        guarded("screen show", [&] { fresh->screen->show(Phase::Did, params); });
        // Last, so that both screens have had their Did phase before a queued request starts.
        next();
    });
}

void ScreenManager::Impl::showOverlay(const std::string& name, const Transition& t)
{
    auto factory = factories.find(name);
    if (factory == factories.end()) {
        consoleLine("No overlay registered as " + name);
        next();
        return;
    }
    transitioning = true;
    dropOverlayAtOnce();

    auto l = std::make_unique<Live>();
    l->name = name;
    guarded("overlay create", [&] { l->screen = factory->second(); });
    if (!l->screen) {
        consoleLine("The factory of " + name + " made no overlay");
        next();
        return;
    }
    // Modal: an invisible full-screen layer under the overlay takes every touch the overlay leaves.
    Rect area{0, 0, contentSize().width, contentSize().height};
    // The stage's actual area need not start at 0, 0, hence the blocker takes its position from it
    // as well as its size.
    if (Stage* s = Stage::current())
        area = s->actualContentArea();
    auto* block = overlayLayer->add<RectShape>(area.width, area.height);
    block->setAnchor(0, 0);
    block->setPosition(area.x, area.y);
    // Not drawn, yet still hit by touches because of the next setting; both handlers return true
    // to mark the event as handled.
    block->setVisible(false);
    block->setHitTestable(true);
    block->setOnTouch([](const TouchEvent&) { return true; });
    block->setOnTap([](const TapEvent&) { return true; });
    blocker = block;

    // Added after the blocker so that the overlay lies above it and gets its touches first.
    l->view = overlayLayer->add<Group>();
    l->view->setAccessibleRole(AccessibleRole::Dialog); // the overlay names it after its title
    l->screen->m_name = name;
    l->screen->m_view = l->view;
    // Stored before create so that the overlay's own hooks already find it through overlay().
    overlay = std::move(l);
    Live* o = overlay.get();
    placeEntering(*o->view, t.effect);
    guarded("overlay create", [&] { o->screen->create(*o->view, t.params); });
    guarded("overlay show", [&] { o->screen->show(Phase::Will, t.params); });
    // The screen underneath is out of reach now: a field of it that had the keyboard gives it up, so
    // nothing typed goes on behind the overlay.
    if (Natives* natives = platform().natives.get())
        if (NativeField* focused = natives->keyboardFocus(); focused && isCoveredByModalLayer(*focused))
            natives->setKeyboardFocus(nullptr);
    const nlohmann::json params = t.params;
    runTransition(o->view, arriving(), t.ms, t.effect, [this, o, params] {
        // The comparison skips the hook if this overlay is no longer the one showing; next() runs
        // either way.
        if (overlay.get() == o)
            guarded("overlay show", [&] { o->screen->show(Phase::Did, params); });
        next();
    });
}

void ScreenManager::Impl::hideOverlay(Effect effect, double ms)
{
    if (!overlay) {
        next();
        return;
    }
    transitioning = true;
    Live* o = overlay.get();
    guarded("overlay hide", [&] { o->screen->hide(Phase::Will); });
    // The blocker stays until the overlay has left, so touches during the animation don't reach
    // the screen below.
    runTransition(o->view, leaving(effect), ms, effect, [this, o] {
        if (overlay.get() == o) {
            guarded("overlay hide", [&] { o->screen->hide(Phase::Did); });
            destroyLive(*o, true);
            overlay.reset();
            if (blocker)
                blocker->removeSelf();
            blocker = nullptr;
        }
        next();
    });
}

ScreenManager::ScreenManager(Group& root) : m(std::make_unique<Impl>(root)) {}

ScreenManager::~ScreenManager()
{
    // The process is ending: the screens' views go with their layers, without lifecycle calls.
    m->overlay.reset();
    // Screens hold plain pointers to their views, so they are freed before the layers that contain
    // those views.
    m->screens.clear();
    for (Group* layer : {m->screenLayer, m->overlayLayer})
        if (layer && layer->parent())
            layer->parent()->take(layer);
}

// Screens and overlays share this table. Registering a name again replaces its factory for later
// creations and leaves existing screens alone.
void ScreenManager::registerScreen(const std::string& name, Factory factory)
{
    m->factories[name] = std::move(factory);
}

bool ScreenManager::isRegistered(const std::string& name) const
{
    return m->factories.count(name) > 0;
}

// The queued copy keeps its own name and params, since the caller's may be gone when its turn
// comes.
void ScreenManager::gotoScreen(const std::string& name, Transition t)
{
    if (m->transitioning) {
        m->waiting.push_back([this, name, t] { m->gotoScreen(name, t); });
        return;
    }
    m->gotoScreen(name, t);
}

void ScreenManager::showOverlay(const std::string& name, Transition t)
{
    if (m->transitioning) {
        m->waiting.push_back([this, name, t] { m->showOverlay(name, t); });
        return;
    }
    m->showOverlay(name, t);
}

// A queued hide acts on the overlay present when its turn comes. Asked for while an overlay is
// still entering, it lets that one finish entering and then hides it.
void ScreenManager::hideOverlay(Effect effect, double ms)
{
    if (m->transitioning) {
        m->waiting.push_back([this, effect, ms] { m->hideOverlay(effect, ms); });
        return;
    }
    m->hideOverlay(effect, ms);
}

std::string ScreenManager::currentName() const
{
    return m->current ? m->current->name : "";
}

std::string ScreenManager::previousName() const
{
    return m->previous;
}

Screen* ScreenManager::current() const
{
    return m->current ? m->current->screen.get() : nullptr;
}

// Still returns the overlay while it animates out; it becomes null when the end step resets it.
Screen* ScreenManager::overlay() const
{
    return m->overlay ? m->overlay->screen.get() : nullptr;
}

std::string ScreenManager::overlayName() const
{
    return m->overlay ? m->overlay->name : "";
}

// The current screen is tried first because a kept one may bear the same name. Overlays are not
// searched.
Screen* ScreenManager::find(const std::string& name) const
{
    if (m->current && m->current->name == name)
        return m->current->screen.get();
    for (const auto& l : m->screens)
        if (l->name == name)
            return l->screen.get();
    return nullptr;
}

void ScreenManager::removeScreen(const std::string& name)
{
    if (Live* l = m->findKept(name)) {
        m->destroyLive(*l, true);
        m->erase(l);
    }
}

void ScreenManager::removeHidden()
{
    // The search starts afresh after each removal, since erasing invalidates the iterator and a
    // destroy hook may have changed the list.
    while (true) {
        auto it = std::find_if(m->screens.begin(), m->screens.end(),
                               [&](const auto& l) { return l.get() != m->current && l.get() != m->leavingScreen; });
        if (it == m->screens.end())
            return;
        Live* l = it->get();
        m->destroyLive(*l, true);
        m->erase(l);
    }
}

bool ScreenManager::isTransitioning() const
{
    return m->transitioning;
}

} // namespace kv
