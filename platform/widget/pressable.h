#pragma once
// How a row, a card or a button reacts to a finger. A Pressable is a group that takes its touches itself:
//  - down: it holds the finger (stage focus), shows its pressed look and calls onPress;
//  - moving: inside a scroll view it hands the touch over once the finger is more than
//    ScrollView::kHandOverDistance from where it went down (on the axis given), drops the pressed look and
//    will release nothing; elsewhere it looks pressed while the finger is over it;
//  - up: the pressed look goes, and onRelease runs when the finger went down on it and lifts over it.
// A disabled Pressable still swallows its touches, so nothing underneath reacts through it.
//
//     auto* row = list.content().add<Pressable>(PressableSpec{
//         .id = "bildirim-1",
//         .scroller = &list,                         // vertical hand-over for rows
//         .onRelease = [this](const TouchEvent&) { open(); }});
//     row->setPressLook(fillLook(*card, palette::kWhite, palette::kRowPressed)); // ui/palette.h
//
// Subclasses (ImageButton, dashboard cards) add their children and set the look in their constructor.

#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/display/touch.h"
#include "platform/widget/scrollView.h"

#include <functional>
#include <string>

namespace kv {

struct PressableSpec {
    std::string id{};
    ScrollView* scroller = nullptr; // the view a moving finger is handed to; none: no hand-over
    HandOverAxis handOver = HandOverAxis::Vertical;
    std::function<void(const TouchEvent&)> onPress{};
    std::function<void(const TouchEvent&)> onRelease{};
    // Asked at every touch: false makes it ignore the touch (and drop a pressed look).
    std::function<bool()> isEnabled{};
    // Sees every phase after the press state was updated; when set, its answer is the listener's and it
    // replaces onPress/onRelease.
    std::function<bool(const TouchEvent&)> onEvent{};
};

class Pressable : public Group {
public:
    explicit Pressable(PressableSpec setup);

    // Called with true when the look should turn pressed, false when it should turn back.
    void setPressLook(std::function<void(bool pressed)> look) { m_look = std::move(look); }
    [[nodiscard]] bool isPressed() const { return m_pressed; }
    [[nodiscard]] HandOverAxis handOverAxis() const { return m_spec.handOver; }
    [[nodiscard]] bool handsOverToAScrollView() const { return m_spec.scroller != nullptr; }
    void setEnabled(bool on);
    [[nodiscard]] bool isEnabled() const;
    // From now on it swallows touches and does nothing (its screen is leaving).
    void detachHandlers() { m_detached = true; }

protected:
    [[nodiscard]] PressableSpec& pressSpec() { return m_spec; }

private:
    bool handle(const TouchEvent& e);
    void showPressed(bool pressed);
    PressableSpec m_spec;
    std::function<void(bool)> m_look;
    bool m_pressed = false;
    bool m_touching = false; // a finger went down here and has not been handed over
    bool m_enabled = true;
    bool m_detached = false;
};

// A look that fills a box with one colour or the other.
[[nodiscard]] std::function<void(bool)> fillLook(RectShape& box, Color normal, Color pressed);

} // namespace kv
