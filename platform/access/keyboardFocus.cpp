#include "platform/access/keyboardFocus.h"

#include "platform/native/nativeField.h"
#include "platform/native/natives.h"
#include "platform/navigation/modalLayer.h"
#include "platform/platform.h"

#include <algorithm>

namespace kv {

namespace {

// Identity only: never dereferenced, compared against what is shown now.
const DisplayObject* s_focused = nullptr;

std::vector<AccessibleNode> usableControls(const Stage& stage)
{
    std::vector<AccessibleNode> controls;
    for (AccessibleNode& node : accessibleNodes(stage)) {
        if (!node.isControl() || node.disabled)
            continue;
        // An open overlay keeps the keyboard: what it covers is out of reach, as it is for a finger.
        if (isCoveredByModalLayer(*node.object))
            continue;
        if (node.kind == AccessibleKind::Field && !static_cast<const NativeField*>(node.object)->isEditable())
            continue;
        controls.push_back(std::move(node));
    }
    return controls;
}

} // namespace

bool KeyboardFocus::move(Stage& stage, Natives& natives, bool backwards)
{
    const auto controls = usableControls(stage);
    if (controls.empty())
        return false;
    const DisplayObject* current = natives.keyboardFocus() ? natives.keyboardFocus() : s_focused;
    const auto it =
        std::find_if(controls.begin(), controls.end(), [&](const AccessibleNode& n) { return n.object == current; });
    const std::size_t count = controls.size();
    std::size_t next;
    if (it == controls.end()) {
        // From nowhere, Tab goes where typing is expected: the first field, when the screen has one.
        const auto field = std::find_if(controls.begin(), controls.end(),
                                        [](const AccessibleNode& n) { return n.kind == AccessibleKind::Field; });
        next = backwards ? count - 1 : field != controls.end() ? static_cast<std::size_t>(field - controls.begin()) : 0;
    } else {
        const auto index = static_cast<std::size_t>(it - controls.begin());
        next = backwards ? (index + count - 1) % count : (index + 1) % count;
    }
    const AccessibleNode& target = controls[next];
    if (target.kind == AccessibleKind::Field) {
        s_focused = nullptr;
        natives.setKeyboardFocus(static_cast<NativeField*>(target.object));
    } else {
        if (natives.keyboardFocus())
            natives.setKeyboardFocus(nullptr);
        s_focused = target.object;
        DisplayObject::markSceneChanged(); // the ring moves
    }
    return true;
}

std::optional<AccessibleNode> KeyboardFocus::drawnFocus(const Stage& stage)
{
    if (!s_focused)
        return std::nullopt;
    // A field that took the keyboard (a click into it) puts the ring away.
    if (platform().natives && platform().natives->keyboardFocus())
        return std::nullopt;
    for (AccessibleNode& node : accessibleNodes(stage)) {
        if (node.object == s_focused && !isCoveredByModalLayer(*node.object))
            return std::move(node);
    }
    return std::nullopt;
}

void KeyboardFocus::focusOn(Natives& natives, const DisplayObject* control)
{
    if (natives.keyboardFocus())
        natives.setKeyboardFocus(nullptr);
    s_focused = control;
    DisplayObject::markSceneChanged(); // the ring moves
}

const DisplayObject* KeyboardFocus::focusedIdentity()
{
    return s_focused;
}

void KeyboardFocus::clear()
{
    if (!s_focused)
        return;
    s_focused = nullptr;
    DisplayObject::markSceneChanged();
}

} // namespace kv
