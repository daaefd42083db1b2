#pragma once
// How the driver sees the scene: which objects a person could see, where, and what they read.
//
// An object is effectively visible when it and all its parents are visible and attached to the stage,
// its effective alpha is above 0, and some part of it lies inside the visible content area and inside
// every clipping parent (a scroll view's window, a container).

#include "platform/display/displayObject.h"
#include "platform/display/geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace kv {

class Group;
class Stage;

// The part of obj a person can see, in content coordinates; nothing when it is not effectively visible.
[[nodiscard]] std::optional<Rect> visiblePart(const DisplayObject& obj, const Stage& stage);

// The first object with that id in drawing order from the top, optionally only effectively visible ones.
[[nodiscard]] DisplayObject* topmostWithId(const Group& root, const std::string& id, const Stage& stage,
                                           bool visibleOnly);

// The topmost effectively visible text or labelled button showing exactly that text (the button itself
// for its label).
[[nodiscard]] DisplayObject* topmostWithText(const Group& root, const std::string& text, const Stage& stage);

// The text an object shows: a text object's string, a labelled button's label, a native field's text.
[[nodiscard]] std::optional<std::string> shownText(const DisplayObject& obj);

// Every non-empty, effectively visible text (labels of buttons included) under root, in reading order:
// top to bottom, then left to right.
[[nodiscard]] std::vector<std::string> readableTexts(const std::vector<const Group*>& roots, const Stage& stage);

} // namespace kv
