#include "ui/overlayBackdrop.h"

#include "platform/display/shapes.h"
#include "platform/display/tween.h"
#include "platform/platform.h"

namespace kv {

ImageObject* addOverlayBackdrop(Group& view, const std::string& image, const std::string& id)
{
    const Rect area = platform().stage->actualContentArea();
    auto* backdrop = view.add<ImageObject>(image, area.width, area.height);
    backdrop->setId(id);
    backdrop->setAnchor(0, 0);
    backdrop->setPosition(area.x, area.y);
    backdrop->setAlpha(0);
    backdrop->setHitTestable(true);
    // A dimming layer, not a control: neither announced nor a stop of Tab (Return on it would press
    // whatever lies at its centre). Escape closes the overlay, as a tap on the backdrop does.
    backdrop->setAccessibleRole(AccessibleRole::Ignored);
    backdrop->toBack();
    return backdrop;
}

void fadeInOverlayBackdrop(DisplayObject& backdrop)
{
    TweenSpec fadeIn;
    fadeIn.alpha = 1.0;
    fadeIn.delay = 250;
    fadeIn.time = 200;
    Tweens::to(&backdrop, std::move(fadeIn));
}

} // namespace kv
