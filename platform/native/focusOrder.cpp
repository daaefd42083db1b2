#include "platform/native/focusOrder.h"

#include "platform/display/stage.h"
#include "platform/native/nativeField.h"
#include "platform/navigation/modalLayer.h"
#include "platform/platform.h"
#include "platform/widget/imageButton.h"

#include <algorithm>

namespace kv {

bool isShownOnScreen(const DisplayObject& object)
{
    const Stage* stage = Stage::current();
    if (!stage || !object.isOnStage() || !object.isEffectivelyVisible() || object.effectiveAlpha() <= 0)
        return false;
    if (isCoveredByModalLayer(object))
        return false; // under an open overlay
    // A panel waiting beside the screen for its slide is in the tree but not in view.
    const Rect b = object.contentBounds(), area = stage->actualContentArea();
    return b.x < area.x + area.width && b.x + b.width > area.x && b.y < area.y + area.height && b.y + b.height > area.y;
}

namespace {

bool canTakeKeyboard(const NativeField& f)
{
    return f.isEditable() && isShownOnScreen(f);
}

} // namespace

std::vector<NativeField*> focusOrder()
{
    std::vector<NativeField*> fields;
    for (NativeField* f : NativeField::all())
        if (canTakeKeyboard(*f))
            fields.push_back(f);
    // Two fields whose boxes overlap vertically share a row and go left to right; otherwise the higher
    // one comes first.
    std::stable_sort(fields.begin(), fields.end(), [](const NativeField* a, const NativeField* b) {
        const Rect ra = a->contentBounds(), rb = b->contentBounds();
        const double overlap = std::min(ra.y + ra.height, rb.y + rb.height) - std::max(ra.y, rb.y);
        if (overlap > 0.5 * std::min(ra.height, rb.height))
            return ra.x < rb.x;
        return ra.y < rb.y;
    });
    return fields;
}

bool pressDefaultAfterReturn(const NativeField* field)
{
    if (field) {
        if (field->isMultiline())
            return false; // the return key of a text box is a new line
        const auto order = focusOrder();
        // The field's own rule may have taken the focus away already; it still counts as the one typed in.
        if (!order.empty() && order.back() != field)
            return false;
    }
    ImageButton* button = ImageButton::shownDefault();
    if (!button)
        return false;
    button->press();
    return true;
}

} // namespace kv
