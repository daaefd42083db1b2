#pragma once
// The dimming backdrop of the dialogs and the picker: it covers the whole visible screen, takes every
// touch, and starts fully transparent to fade in over 200 ms after a delay of 250 ms, once the overlay's
// slide has mostly run.

#include <string>

namespace kv {

class DisplayObject;
class Group;
class ImageObject;

// The backdrop image at the bottom of the overlay's view, transparent and hit-testable, and left out of
// what assistive technology and the keyboard's Tab reach.
ImageObject* addOverlayBackdrop(Group& view, const std::string& image, const std::string& id);
// Call when the overlay starts to show.
void fadeInOverlayBackdrop(DisplayObject& backdrop);

} // namespace kv
