#pragma once
// The keyboard's way through a screen, for a desktop keyboard (and the accessibility tree after it):
// the fields a person can see and type into, in their reading order on screen (top to bottom, then left
// to right within a row), and the button the return key presses after the last of them.
//
// Every screen gets this without doing anything: the order comes from where the fields are, so a new
// screen, a panel that slides in or a field that shows behind its mirror text is in it as soon as it can
// be seen. Only the default button is chosen by the screen (ImageButton::setDefault).

#include <vector>

namespace kv {

class DisplayObject;
class NativeField;

// Visible, not transparent and at least partly inside the visible area of the stage.
[[nodiscard]] bool isShownOnScreen(const DisplayObject& object);

// The fields that can take the keyboard now, in reading order.
[[nodiscard]] std::vector<NativeField*> focusOrder();

// The field after `from` in the order (before it when backwards), wrapping round at the ends; with
// `from` nullptr or out of the order, the first (last) one. nullptr when the screen has no field.
[[nodiscard]] NativeField* nextInFocusOrder(const NativeField* from, bool backwards = false);

// Moves the keyboard focus on as Tab (Shift+Tab) does; false when there was nowhere to go.
bool moveKeyboardFocus(bool backwards = false);

// The return key in `field` (or with no field focused when nullptr): after the field's own return key
// rule ran, the last field of the order, or no field at all, presses the shown default button.
// Returns whether a button was pressed.
bool pressDefaultAfterReturn(const NativeField* field);

} // namespace kv
