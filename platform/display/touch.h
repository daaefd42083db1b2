#pragma once
// Input events as the scene sees them. Backends push them into the Stage; the scene never asks a backend.

#include "platform/display/geometry.h"

#include <string>

namespace kv {

class DisplayObject;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    double x = 0, y = 0;           // current position, content units
    double xStart = 0, yStart = 0; // where this finger went down
    int finger = 1;
    double time = 0;                 // scheduler time of the event
    DisplayObject* target = nullptr; // the object whose listener is being called
};

struct TapEvent {
    double x = 0, y = 0;
    int numTaps = 1; // 2 for a double tap
    DisplayObject* target = nullptr;
};

// A mouse wheel or touchpad scroll over the window (the desktop build). dx and dy are the distance the
// content would move under an equal finger drag, in content units. Touchpads report a gesture (Began,
// Moved..., Ended, then Momentum while the motion coasts); a mouse wheel reports each notch alone (None).
enum class WheelPhase { None, Began, Moved, Ended, Momentum };

struct WheelEvent {
    WheelPhase phase = WheelPhase::None;
    double x = 0, y = 0; // pointer position, content units
    double dx = 0, dy = 0;
    double time = 0;
    DisplayObject* target = nullptr;
};

enum class KeyPhase { Down, Up };

struct KeyEvent {
    std::string keyName; // "back", "deleteBack", letters
    KeyPhase phase = KeyPhase::Down;
};

} // namespace kv
