#pragma once
// Objects taken off the tree by removeSelf() wait here until the event that removed them is over.

#include <memory>

namespace kv {

class DisplayObject;

void buryRemoved(std::unique_ptr<DisplayObject> obj);
// Destroys everything buried so far; safe to call at any point between events.
void reapRemoved();

} // namespace kv
