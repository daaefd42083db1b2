#pragma once
// The frame every application screen shares. Subclasses build in onCreate() and react to the other
// lifecycle phases through the on...() hooks; AppScreen does the common part around them:
//   - the analytics name, logged once when the screen is built (pass "" and call logScreenName() when
//     the name depends on what is shown);
//   - the active flag: false while building, true once fully shown, false as soon as hiding starts;
//   - the device back key: one listener from building to hiding; key releases are examined only while
//     active; a back-key release records "backKey" and runs backKeyAction() (sahneGeriGit() unless
//     overridden), another key's release marks not handled; every event is answered with the flag;
//   - on will-hide: native fields fade to transparent over 200 ms and every listener registered through
//     addCleanup() (and the back key) is removed; destroy runs the clean-up again;
//   - visibleKapat()/visibleAc(): native fields hidden under an overlay and shown again;
//   - the overlay hooks, no-ops unless a screen offers them.

#include "platform/core/lifeGuard.h"
#include "platform/display/group.h"
#include "platform/display/stage.h"
#include "platform/navigation/screen.h"

#include <functional>
#include <string>
#include <vector>

namespace kv {

class NativeField;

class AppScreen : public Screen {
public:
    explicit AppScreen(std::string analyticsName = "");
    ~AppScreen() override;

    void create(Group& view, const nlohmann::json& params) final;
    void show(Phase phase, const nlohmann::json& params) final;
    void hide(Phase phase) final;
    void destroy() final;

    // The back action of the header's geriBtn and (by default) of the back key. Default: the home
    // screen of the signed-in role, sliding in from the left over 400 ms.
    virtual void sahneGeriGit();

    // Hooks the overlays call on the screen below them.
    virtual void pickerHide() {}
    virtual void pickerReturn() {}
    virtual void returnFunc() {}
    virtual void sesKayitReturn(const std::string& /*fileName*/, double /*seconds*/, const std::string& /*extension*/)
    {
    }
    virtual void sifreDegitirPopupReturn() {}
    virtual void sorunBildirDialogReturn() {}

    [[nodiscard]] bool isActive() const { return m_active; }
    // True while this screen is the screen manager's current screen (for response handlers).
    [[nodiscard]] bool isCurrent() const;
    [[nodiscard]] bool backKeyHandled() const { return m_backHandled; }
    [[nodiscard]] bool isOverlayOpen() const { return m_overlayOpen; }
    // Ends when the screen object goes: for service answers, alert buttons and timers of the screen.
    [[nodiscard]] const LifeGuard& life() const { return m_life; }

protected:
    virtual void onCreate(Group& view, const nlohmann::json& params) = 0;
    virtual void onWillShow(const nlohmann::json& /*params*/) {}
    virtual void onDidShow(const nlohmann::json& /*params*/) {}
    virtual void onWillHide() {}
    virtual void onDidHide() {}
    virtual void onDestroy() {}
    // The back key's action while active; default sahneGeriGit().
    virtual void backKeyAction() { sahneGeriGit(); }
    // False for a screen with its own back-key rule (it registers its own listener); the frame's
    // listener is then not installed, so its answer cannot override the screen's.
    [[nodiscard]] virtual bool usesFrameBackKey() const { return true; }

    // For the header's back button: records "geriBtn", then sahneGeriGit().
    void geriBtnReleased();

    void logScreenName(const std::string& name);
    // The title a screen reader announces, for a screen or panel that logs no analytics name as it shows.
    void setScreenTitle(std::string title);
    void setActive(bool on) { m_active = on; }

    // A clean-up step run on will-hide and on destroy (once each registration).
    void addCleanup(std::function<void()> undo);
    // Shorthands that register the matching clean-up.
    void addKeyListener(Stage::KeyListener l);
    std::uint64_t addFrameListener(std::function<void(double)> fn);

    // Overlay-open flag; visibleKapat() sets it, fades the visible native fields of the view to 0 over
    // 200 ms and hides them when the fade ends; visibleAc() makes those fields opaque and visible again.
    void setOverlayOpen(bool on) { m_overlayOpen = on; }
    // Clears the flag after ms (pickerTime of globalVars by default).
    void clearOverlayOpenLater(double ms = -1);
    void visibleKapat();
    void visibleAc();

    // Every native field in the view, in drawing order.
    [[nodiscard]] std::vector<NativeField*> nativeFields() const;

private:
    void cleanUp();
    void registerBackKey();
    std::string m_analyticsName;
    std::string m_screenTitle; // for assistive technology, from the analytics name
    bool m_active = false;
    bool m_backHandled = true;
    bool m_overlayOpen = false;
    std::uint64_t m_backKeyId = 0;
    std::vector<std::function<void()>> m_cleanups;
    std::vector<NativeField*> m_hiddenForOverlay;
    LifeGuard m_life;
};

} // namespace kv
