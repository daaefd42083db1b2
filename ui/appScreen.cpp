/*
 * Wraps a screen's build, show, hide and destroy calls in shared bookkeeping and hands over to the
 * subclass hooks in between. The usual path is create(), show(Will), show(Did), hide(Will),
 * hide(Did), destroy(); a kept screen comes back in at show(Will). Listeners and undo steps gather
 * in m_backKeyId and m_cleanups, which cleanUp() empties. Separately, visibleKapat() leaves the
 * fields it hides in m_hiddenForOverlay for visibleAc() to restore.
 */
#include "ui/appScreen.h"

#include "app/globals.h"
#include "app/routing.h"
#include "platform/display/tween.h"
#include "platform/native/nativeField.h"
#include "platform/platform.h"
#include "ui/screenTitle.h"

namespace kv {

namespace {

constexpr double kFieldFadeMs = 200;

TweenSpec fadeOut()
{
    TweenSpec setup;
    setup.alpha = 0.0;
    setup.time = kFieldFadeMs;
    return setup;
}

void collectFields(const Group& g, std::vector<NativeField*>& out)
{
    // Goes depth first in child order. Only children whose kind is exactly Group are entered, so a
    // field inside another kind of container is not found.
    for (const auto& child : g.children()) {
        if (child->kind() == ObjectKind::NativeField)
            out.push_back(static_cast<NativeField*>(child.get()));
        else if (child->kind() == ObjectKind::Group)
            collectFields(static_cast<const Group&>(*child), out);
    }
}

} // namespace

AppScreen::AppScreen(std::string analyticsName) : m_analyticsName(std::move(analyticsName)) {}

AppScreen::~AppScreen()
{
    // Ended first so that guarded timers and tween callbacks stop. The subclass part is already
    // destroyed here, so an undo step still pending must not touch subclass members.
    m_life.end();
    cleanUp();
}

void AppScreen::create(Group& view, const nlohmann::json& params)
{
    m_active = false;
    m_backHandled = true;
    if (!m_analyticsName.empty())
        logScreenName(m_analyticsName);
    registerBackKey();
    onCreate(view, params);
}

void AppScreen::show(Phase phase, const nlohmann::json& params)
{
    if (phase == Phase::Will) {
        registerBackKey(); // a kept screen shown again lost its listener when it was hidden
        // Even an untitled screen: the window must not keep the name of the screen before it.
        platform().stage->setScreenTitle(m_screenTitle);
        onWillShow(params);
        return;
    }
    m_active = true;
    onDidShow(params);
}

void AppScreen::hide(Phase phase)
{
    if (phase == Phase::Will) {
        m_active = false;
        // Native fields are drawn above everything and would show over the next screen.
        for (auto* f : nativeFields())
            Tweens::to(f, fadeOut());
        // Runs before onWillHide(), so a step registered by that hook waits for the next
        // cleanUp().
        cleanUp();
        onWillHide();
        return;
    }
    onDidHide();
}

void AppScreen::destroy()
{
    cleanUp();
    onDestroy();
}

void AppScreen::sahneGeriGit()
{
    gotoHomeOfRole({Effect::SlideFromLeft, 400, nlohmann::json::object()});
}

bool AppScreen::isCurrent() const
{
    return platform().screens && platform().screens->current() == this;
}

void AppScreen::geriBtnReleased()
{
    addAction("geriBtn");
    sahneGeriGit();
}

void AppScreen::logScreenName(const std::string& name)
{
    platform().analytics->logScreen(name);
    setScreenTitle(titleFromScreenName(name));
}

void AppScreen::setScreenTitle(std::string title)
{
    m_screenTitle = std::move(title);
    platform().stage->setScreenTitle(m_screenTitle);
}

void AppScreen::addCleanup(std::function<void()> undo)
{
    m_cleanups.push_back(std::move(undo));
}

void AppScreen::addKeyListener(Stage::KeyListener l)
{
    const auto id = platform().stage->addKeyListener(std::move(l));
    addCleanup([id] {
        if (auto* stage = Stage::current())
            stage->removeKeyListener(id);
    });
}

std::uint64_t AppScreen::addFrameListener(std::function<void(double)> fn)
{
    const auto id = platform().scheduler.addFrameListener(std::move(fn));
    addCleanup([id] { platform().scheduler.removeFrameListener(id); });
    return id;
}

void AppScreen::clearOverlayOpenLater(double ms)
{
    // Any negative value selects pickerTime; 0 is kept as a zero delay.
    if (ms < 0)
        ms = globalVars().pickerTime;
    platform().scheduler.after(ms, m_life.whileAlive([this] { m_overlayOpen = false; }));
}

void AppScreen::visibleKapat()
{
    m_overlayOpen = true;
    for (auto* f : nativeFields()) {
        if (!f->isVisible())
            continue;
        // Fields that were already invisible are not remembered, so visibleAc() does not reveal
        // them.
        m_hiddenForOverlay.push_back(f);
        TweenSpec setup = fadeOut();
        setup.onComplete = m_life.whileAlive([this, f] {
            // The overlay may already be closing: then the field stays shown.
            if (m_overlayOpen && f->alpha() == 0)
                f->setVisible(false);
        });
        Tweens::to(f, std::move(setup));
    }
}

void AppScreen::visibleAc()
{
    for (auto* f : m_hiddenForOverlay) {
        // Without the cancel, a fade still running would pull the alpha down again after it is set
        // to 1.
        Tweens::cancelAll(f);
        f->setAlpha(1);
        f->setVisible(true);
    }
    m_hiddenForOverlay.clear();
}

std::vector<NativeField*> AppScreen::nativeFields() const
{
    std::vector<NativeField*> out;
    if (view())
        collectFields(*view(), out);
    return out;
}

void AppScreen::cleanUp()
{
    if (m_backKeyId != 0) {
        if (auto* stage = Stage::current())
            stage->removeKeyListener(m_backKeyId);
        m_backKeyId = 0;
    }
    // The list is detached before it runs, so an undo step may call addCleanup() without
    // disturbing the loop, and no step runs twice.
    auto cleanups = std::move(m_cleanups);
    m_cleanups.clear();
    for (auto& undo : cleanups)
        undo();
}

void AppScreen::registerBackKey()
{
    // create() and the following show(Will) both come here; the nonzero id keeps the second call
    // from adding another listener.
    if (m_backKeyId != 0 || !usesFrameBackKey())
        return;
    m_backKeyId = platform().stage->addKeyListener([this](const KeyEvent& e) {
        if (e.phase == KeyPhase::Up && m_active) {
            if (e.keyName == "back") {
                addAction("backKey");
                backKeyAction();
                // Written after the action returns, so backKeyAction() must not delete this
                // screen.
                m_backHandled = true;
            } else {
                m_backHandled = false;
            }
        }
        // A key press gets the answer left by the last examined release: after another key's
        // release, the next "back" press returns false and its release returns true.
        return m_backHandled;
    });
}

} // namespace kv
