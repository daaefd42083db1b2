#pragma once
// What of the content area must be painted again since the window last looked: where each changed object
// was drawn and where it is now. An object reports its own changes (the setters of the display tree); a
// change that names no object (DisplayObject::markSceneChanged(), the keyboard's ring) damages everything.
// The renderer notes where it drew each object (DisplayObject::drawnBounds), so a moved, hidden or removed
// object's old place is known without asking the tree how it looked before.
//
// Bounded: past kMostObjects changed objects or kMostAreas areas the damage is everything, so a backend
// that never takes it (headless) holds no growing list.

#include "platform/display/geometry.h"

#include <cstddef>
#include <vector>

namespace kv {

class DisplayObject;

class Damage {
public:
    static constexpr std::size_t kMostObjects = 256;
    static constexpr std::size_t kMostAreas = 256;

    // The object changed: its drawn place now, and its place when the damage is taken.
    static void objectChanged(DisplayObject& object);
    // An area of the content (where a removed object was drawn).
    static void areaChanged(const Rect& area);
    static void everything();
    // The object is destroyed; its place is not looked up any more.
    static void forget(DisplayObject& object);

    struct Areas {
        bool everything = false;
        std::vector<Rect> areas; // content coordinates, when not everything
        [[nodiscard]] bool isEmpty() const { return !everything && areas.empty(); }
    };
    // What was damaged since the last call, and nothing from then on.
    [[nodiscard]] static Areas take();
};

} // namespace kv
