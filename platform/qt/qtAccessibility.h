#pragma once
// The painted scene for assistive technology (AT-SPI on Linux): the window's accessible interface lists
// the controls and texts of platform/access's reading of the scene as children of its own, with the real
// native fields in their place among them. The window is named after the current screen; focus, name and
// state changes are announced as they happen. A button's press action taps it through real hit testing,
// so a switch device or a screen reader does exactly what a finger would.

namespace kv {

class QtWindow;

// Installs the interface factory (once per process) and starts following this window's scene.
void installSceneAccessibility(QtWindow& window);

} // namespace kv
