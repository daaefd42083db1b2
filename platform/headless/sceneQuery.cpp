/*
 * Answers questions about the scene tree: which part of an object can be seen, which object has an
 * id or shows a text, and which texts can be read. Searches walk from the topmost object down and
 * stop at the first match, while the list of texts is gathered in drawing order and then sorted by
 * position. visiblePart is the shared test of visibility; it does not consider objects drawn on
 * top.
 */
#include "platform/headless/sceneQuery.h"

#include "platform/display/group.h"
#include "platform/display/readingOrder.h"
#include "platform/display/shapes.h"
#include "platform/display/stage.h"
#include "platform/native/nativeField.h"
#include "platform/widget/imageButton.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kv {

namespace {

Rect visibleArea(const Stage& stage)
{
    const Rect actual = stage.actualContentArea();
    // The margins around the content count as visible when the stage knows its actual area.
    return actual.isEmpty() ? Rect{0, 0, stage.contentWidth(), stage.contentHeight()} : actual;
}

// Visits the subtree in reverse drawing order (topmost first) until visit answers true.
DisplayObject* findFromTop(const Group& group, const std::function<bool(DisplayObject&)>& visit)
{
    const auto& children = group.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        DisplayObject& child = **it;
        // Children are tried before the group itself, so when both match, the child wins.
        if (child.kind() == ObjectKind::Group) {
            if (DisplayObject* hit = findFromTop(static_cast<const Group&>(child), visit))
                return hit;
        }
        if (visit(child))
            return &child;
    }
    return nullptr;
}

void collectInDrawingOrder(const Group& group, std::vector<const DisplayObject*>& out)
{
    for (const auto& child : group.children()) {
        out.push_back(child.get());
        if (child->kind() == ObjectKind::Group)
            collectInDrawingOrder(static_cast<const Group&>(*child), out);
    }
}

const ImageButton* buttonOfLabel(const DisplayObject& obj)
{
    const auto* button = dynamic_cast<const ImageButton*>(obj.parent());
    // Another text placed inside the button is not its label and gives nullptr.
    return button && button->labelObject() == &obj ? button : nullptr;
}

} // namespace

std::optional<Rect> visiblePart(const DisplayObject& obj, const Stage& stage)
{
    if (!obj.isEffectivelyVisible() || obj.effectiveAlpha() <= 0)
        return std::nullopt;
    Rect part = obj.contentBounds().intersected(visibleArea(stage));
    // Each clipping ancestor cuts the rest further: of an object spanning x 0 to 100, a window
    // from 0 to 60 leaves 60, and a container from 0 to 40 around it leaves 40.
    for (const Group* p = obj.parent(); p && !part.isEmpty(); p = p->parent()) {
        if (p->clip())
            part = part.intersected(p->contentBounds());
    }
    if (part.isEmpty())
        return std::nullopt;
    return part;
}

DisplayObject* topmostWithId(const Group& root, const std::string& id, const Stage& stage, bool visibleOnly)
{
    // An empty id would match the first object that has none.
    if (id.empty())
        return nullptr;
    return findFromTop(root, [&](DisplayObject& o) { return o.id() == id && (!visibleOnly || visiblePart(o, stage)); });
}

DisplayObject* topmostWithText(const Group& root, const std::string& text, const Stage& stage)
{
    DisplayObject* hit = findFromTop(root, [&](DisplayObject& o) {
        // shownText also answers for native fields, so this test keeps typed text from matching.
        if (o.kind() != ObjectKind::Text && !dynamic_cast<const ImageButton*>(&o))
            return false;
        const auto shown = shownText(o);
        return shown && *shown == text && visiblePart(o, stage);
    });
    if (hit) {
        if (const ImageButton* button = buttonOfLabel(*hit))
            return const_cast<ImageButton*>(button);
    }
    return hit;
}

std::optional<std::string> shownText(const DisplayObject& obj)
{
    if (obj.kind() == ObjectKind::Text)
        return static_cast<const TextObject&>(obj).text();
    if (obj.kind() == ObjectKind::NativeField)
        return static_cast<const NativeField&>(obj).text();
    // A button without a label gives nothing, whereas an empty text object gives an empty string.
    if (const auto* button = dynamic_cast<const ImageButton*>(&obj); button && !button->label().empty())
        return button->label();
    return std::nullopt;
}

std::vector<std::string> readableTexts(const std::vector<const Group*>& roots, const Stage& stage)
{
    struct Placed {
        Rect bounds;
        std::string text;
    };
    std::vector<const DisplayObject*> all;
    for (const Group* root : roots) {
        if (root)
            collectInDrawingOrder(*root, all);
    }
    std::vector<Placed> placed;
    for (const DisplayObject* o : all) {
        // A button's label is a text object of its own, so the texts cover labelled buttons too.
        if (o->kind() != ObjectKind::Text)
            continue;
        const std::string& text = static_cast<const TextObject*>(o)->text();
        // The full bounds are kept for sorting, so a text that is partly clipped keeps its place
        // in the order.
        if (!text.empty() && visiblePart(*o, stage))
            placed.push_back({o->contentBounds(), text});
    }
    sortInReadingOrder(placed, [](const Placed& p) { return p.bounds; });
    std::vector<std::string> texts;
    texts.reserve(placed.size());
    for (Placed& p : placed)
        texts.push_back(std::move(p.text));
    return texts;
}

} // namespace kv
