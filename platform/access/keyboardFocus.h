#pragma once
// The keyboard's way through everything a person can use on the screen: native fields and drawn controls
// (buttons, cards, rows, switches, tabs) alike, in the reading order of the accessibility tree, so Tab
// reaches what a screen reader reads and in the same order.
//
// While an overlay is up (platform/navigation/modalLayer.h) the way stays inside it: Tab never reaches a
// control or field the overlay covers, and the ring is not shown on one.
//
// A field that takes the focus has the keyboard (the natives hold that focus); a drawn control that takes
// it has the keyboard focus ring, and Space or Enter presses it. The focused control is remembered by
// identity only and looked up among what is shown at every use, so a control that went away (its screen
// left, a row scrolled out) simply has no focus any more.

#include "platform/access/accessibleScene.h"

#include <optional>

namespace kv {

class Stage;
class Natives;

class KeyboardFocus {
public:
    // Tab (Shift+Tab): the next (previous) control after the focused field or drawn control, wrapping
    // round. With nothing focused, Tab goes to the screen's first field (typing goes there), or to the
    // first control of a screen without fields; Shift+Tab to the last control. False when the screen has
    // no control at all.
    static bool move(Stage& stage, Natives& natives, bool backwards);
    // Puts the ring on a drawn control (a list that walks its entries with the arrow keys: the picker);
    // a field that had the keyboard gives it up.
    static void focusOn(Natives& natives, const DisplayObject* control);
    // The drawn control that has the focus ring, if it is still shown.
    [[nodiscard]] static std::optional<AccessibleNode> drawnFocus(const Stage& stage);
    // Which object has the ring, as an identity to compare with (never dereference it); nullptr for none.
    [[nodiscard]] static const DisplayObject* focusedIdentity();
    // Drops the ring (a click or a touch elsewhere, another screen).
    static void clear();
    // After a scene change: a dialog that came up takes the focus on its first control (when the keyboard
    // was in use, or a screen reader is), and when the last dialog goes the focus goes back to the control
    // that had it before, if that is still shown. While a dialog is up, Tab stays inside it: nothing
    // under it is read.
    static void followDialogs(const Stage& stage, Natives& natives, bool assistiveTechnology);
    // Whether the keyboard is at work: a field has it or a drawn control has the ring.
    [[nodiscard]] static bool isInUse(const Natives& natives);
    // A screen that has come in (its entrance over) takes the focus where Tab from nowhere goes: its first
    // field, else its first control. A field the screen gave the keyboard itself keeps it. False when the
    // screen has no control.
    static bool enterScreen(Stage& stage, Natives& natives);
};

} // namespace kv
