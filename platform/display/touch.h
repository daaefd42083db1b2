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
    double time = 0;               // scheduler time of the event
    DisplayObject* target = nullptr; // the object whose listener is being called
};

struct TapEvent {
    double x = 0, y = 0;
    int numTaps = 1; // 2 for a double tap
    DisplayObject* target = nullptr;
};

enum class KeyPhase { Down, Up };

struct KeyEvent {
    std::string keyName; // "back", "deleteBack", letters
    KeyPhase phase = KeyPhase::Down;
};

} // namespace kv
