#pragma once
// Screens registered by name; going to a screen with a transition; modal overlays above the current
// screen. One transition at a time: a screen change asked for during a transition waits until it ends.
//
// Order of a screen change: the new screen is created (unless kept), the old one gets hide(Will), the new
// one show(Will); the transition runs; then the old one gets hide(Did) (and is destroyed unless kept), the
// new one show(Did). An overlay: create, show(Will), transition, show(Did); hiding it: hide(Will),
// transition, hide(Did), destroyed. Touches never reach the screen under an overlay.

#include "platform/navigation/screen.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kv {

class Group;

enum class Effect {
    None,
    CrossFade,      // the old screen fades out while the new fades in
    SlideFromRight, // the new screen enters from the right edge (going forward)
    SlideFromLeft,  // the new screen enters from the left edge (going back)
    Fade,           // overlays: fade in or out
    SlideUp,        // overlays: rise from the bottom
    SlideDown,      // overlays: leave downwards
    ZoomOutInFade,  // overlays: shrink and fade
};

struct Transition {
    Effect effect = Effect::None;
    double ms = 0;
    nlohmann::json params = nlohmann::json::object();
};

class ScreenManager {
public:
    using Factory = std::function<std::unique_ptr<Screen>()>;

    explicit ScreenManager(Group& root);
    ~ScreenManager();

    void registerScreen(const std::string& name, Factory factory);
    [[nodiscard]] bool isRegistered(const std::string& name) const;

    void gotoScreen(const std::string& name, Transition t = {});
    void showOverlay(const std::string& name, Transition t = {});
    void hideOverlay(Effect effect = Effect::None, double ms = 0);

    [[nodiscard]] std::string currentName() const;  // "" before the first screen
    [[nodiscard]] std::string previousName() const; // "" when there was none
    [[nodiscard]] Screen* current() const;
    [[nodiscard]] Screen* overlay() const;
    [[nodiscard]] std::string overlayName() const; // "" when none
    // The screen an overlay sits on (the current screen), for the overlay's hooks.
    [[nodiscard]] Screen* overlayParent() const { return current(); }
    // A created screen (current or kept hidden), or nullptr.
    [[nodiscard]] Screen* find(const std::string& name) const;

    // Destroys a kept hidden screen; does nothing for the current screen or an unknown name.
    void removeScreen(const std::string& name);
    // Destroys every kept screen that is not current.
    void removeHidden();
    [[nodiscard]] bool isTransitioning() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace kv
