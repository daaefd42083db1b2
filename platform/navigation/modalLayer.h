#pragma once
// What is on top: while an overlay is up (a picker, a dialog, the image viewer, the voice dialog), its
// view is the only part of the scene a person can reach, and everything under it is covered. Touches
// already stop at the overlay (the screen manager's blocker); the keyboard and the native fields follow
// this too: Tab walks only what the overlay holds (platform/access/keyboardFocus.h), and a field under
// it is neither drawn over it nor typed into (platform/native/focusOrder.h, the backends).
//
// The alerts are modal windows of the backend and cover everything, overlays included.

namespace kv {

class DisplayObject;
class Group;

// The open overlay's view, or nullptr when no overlay is up.
[[nodiscard]] const Group* modalLayer();

// Whether an open overlay covers the object (it is on the stage but not inside the overlay's view).
[[nodiscard]] bool isCoveredByModalLayer(const DisplayObject& object);

} // namespace kv
