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
    backdrop->setAccessibleRole(AccessibleRole::Ignored); // a tap beside the dialog; Escape does the same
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
