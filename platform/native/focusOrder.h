#pragma once
// The fields of a screen a person can see and type into, in their reading order on screen (top to bottom,
// then left to right within a row), and the button the return key presses after the last of them. Tab
// walks these together with the drawn controls: platform/access/keyboardFocus.h.
//
// Every screen gets this without doing anything: the order comes from where the fields are, so a new
// screen, a panel that slides in or a field that shows behind its mirror text is in it as soon as it can
// be seen. Only the default button is chosen by the screen (ImageButton::setDefault).

#include <vector>

namespace kv {

class DisplayObject;
class NativeField;

// Visible, not transparent, not under an open overlay (platform/navigation/modalLayer.h) and at least
// partly inside the visible area of the stage.
[[nodiscard]] bool isShownOnScreen(const DisplayObject& object);

// The fields that can take the keyboard now, in reading order.
[[nodiscard]] std::vector<NativeField*> focusOrder();

// The return key in `field` (or with no field focused when nullptr): after the field's own return key
// rule ran, the last field of the order, or no field at all, presses the shown default button.
// Returns whether a button was pressed.
bool pressDefaultAfterReturn(const NativeField* field);

} // namespace kv
