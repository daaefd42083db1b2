#include "platform/access/keyboardFocus.h"

#include "platform/display/stage.h"
#include "platform/display/touch.h"
#include "platform/native/nativeField.h"
#include "platform/native/natives.h"
#include "platform/navigation/modalLayer.h"
#include "platform/platform.h"
#include "platform/widget/scrollView.h"

#include <algorithm>
#include <utility>

namespace kv {

namespace {

// Identity only: never dereferenced, compared against what is shown now.
const DisplayObject* s_focused = nullptr;
const DisplayObject* s_dialog = nullptr; // the dialog shown at the last look
const DisplayObject* s_opener = nullptr; // what had the focus before the first dialog came up
bool s_entering = false;                 // the dialog is up but none of its controls shows yet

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

ScrollView* scrollViewOf(const DisplayObject& obj)
{
    for (Group* p = obj.parent(); p; p = p->parent()) {
        if (auto* view = dynamic_cast<ScrollView*>(p))
            return view;
    }
    return nullptr;
}

// The scroll view's window on the stage.
Rect windowOf(const ScrollView& view)
{
    const auto clip = view.clip();
    return clip ? view.contentTransform().mapBounds({0, 0, clip->width, clip->height}) : view.visibleBounds();
}

// Scrolls the view so that all of obj shows (as much as fits), by the least distance.
void scrollIntoView(ScrollView& view, const DisplayObject& obj)
{
    const Rect window = windowOf(view);
    const Rect b = obj.contentBounds();
    double shift = 0;
    if (b.y + b.height > window.y + window.height)
        shift = (window.y + window.height) - (b.y + b.height);
    if (b.y + shift < window.y)
        shift = window.y - b.y;
    if (shift != 0)
        view.scrollTo(view.contentOffset() + shift);
}

bool canScroll(const ScrollView& view, bool backwards)
{
    // Offsets run from 0 (the top shows) down to the lowest, negative offset.
    return backwards ? view.contentOffset() < 0 : view.contentOffset() > view.lowestOffset();
}

// Tab past the last control that shows in a scroll view: the view scrolls on by most of its height and
// the next control that came into view inside it takes the focus. Nothing when the view is at its end.
std::optional<AccessibleNode> scrolledOnto(Stage& stage, ScrollView& view, const DisplayObject& current, bool backwards)
{
    double currentTop = current.contentBounds().y;
    for (int step = 0; step < 40 && canScroll(view, backwards); ++step) {
        const double page = std::max(40.0, windowOf(view).height * 0.6);
        const double before = view.contentOffset();
        view.scrollTo(before + (backwards ? page : -page));
        currentTop += view.contentOffset() - before;
        auto controls = usableControls(stage);
        if (backwards)
            std::reverse(controls.begin(), controls.end());
        for (AccessibleNode& n : controls) {
            if (n.object == &current || scrollViewOf(*n.object) != &view)
                continue;
            const double top = n.object->contentBounds().y;
            if (backwards ? top < currentTop - 0.5 : top > currentTop + 0.5)
                return std::move(n);
        }
    }
    return std::nullopt;
}

void giveFocusTo(const AccessibleNode& target, Natives& natives)
{
    if (ScrollView* view = scrollViewOf(*target.object))
        scrollIntoView(*view, *target.object);
    if (target.kind == AccessibleKind::TextEntry) {
        // The stand-in opens its field when a finger lifts on it; the field then has the keyboard and the
        // ring goes. Should the tap open nothing, the ring stays on the stand-in, and Tab goes on from it.
        if (natives.keyboardFocus())
            natives.setKeyboardFocus(nullptr);
        s_focused = target.object;
        DisplayObject::markSceneChanged();
        if (Stage* stage = Stage::current()) {
            const Point c = target.bounds.center();
            TouchEvent touch;
            touch.x = touch.xStart = c.x;
            touch.y = touch.yStart = c.y;
            touch.phase = TouchPhase::Began;
            stage->dispatchTouch(touch);
            touch.phase = TouchPhase::Ended;
            stage->dispatchTouch(touch);
        }
        return;
    }
    if (target.kind == AccessibleKind::Field) {
        s_focused = nullptr;
        natives.setKeyboardFocus(static_cast<NativeField*>(target.object));
        return;
    }
    if (natives.keyboardFocus())
        natives.setKeyboardFocus(nullptr);
    s_focused = target.object;
    DisplayObject::markSceneChanged(); // the ring moves
}

} // namespace

void KeyboardFocus::followDialogs(const Stage& stage, Natives& natives, bool assistiveTechnology)
{
    const DisplayObject* dialog = nullptr;
    const auto nodes = accessibleNodes(stage);
    for (const AccessibleNode& n : nodes) {
        if (n.kind == AccessibleKind::Dialog)
            dialog = n.object; // only the topmost shows: a dialog hides what was drawn before it
    }
    const DisplayObject* had = natives.keyboardFocus() ? natives.keyboardFocus() : s_focused;
    if (dialog != s_dialog) {
        if (dialog && !s_dialog)
            s_opener = had;
        s_entering = dialog && (had || assistiveTechnology);
        s_dialog = dialog;
    }
    if (!dialog) {
        if (!s_opener)
            return;
        // The opener may still lie under the overlay that is leaving (the image viewer slides out of
        // sight before it is gone): it takes the focus back once it is in reach again.
        for (const AccessibleNode& n : usableControls(stage)) {
            if (n.object == s_opener) {
                s_opener = nullptr;
                giveFocusTo(n, natives);
                return;
            }
        }
        if (!modalLayer())
            s_opener = nullptr; // gone with its screen
        return;
    }
    if (!s_entering)
        return;
    for (const AccessibleNode& n : usableControls(stage)) {
        if (n.dialog == dialog) {
            s_entering = false;
            giveFocusTo(n, natives);
            return;
        }
    }
}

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
        // The last control showing in a scroll view that can scroll on: what comes next is in the view,
        // out of sight.
        if (ScrollView* view = scrollViewOf(*it->object)) {
            bool lastInView = true;
            const std::size_t from = backwards ? 0 : index + 1, to = backwards ? index : count;
            for (std::size_t i = from; i < to && lastInView; ++i)
                lastInView = scrollViewOf(*controls[i].object) != view;
            if (lastInView) {
                if (auto scrolled = scrolledOnto(stage, *view, *it->object, backwards)) {
                    giveFocusTo(*scrolled, natives);
                    return true;
                }
            }
        }
        next = backwards ? (index + count - 1) % count : (index + 1) % count;
        // Going round: a list that starts (ends) the walk goes back to its own start (end) first.
        const bool wrapped = backwards ? index == 0 : index + 1 == count;
        if (ScrollView* view = wrapped ? scrollViewOf(*controls[next].object) : nullptr;
            view && canScroll(*view, !backwards)) {
            view->scrollTo(backwards ? view->lowestOffset() : 0);
            const auto again = usableControls(stage);
            if (!again.empty()) {
                giveFocusTo(backwards ? again.back() : again.front(), natives);
                return true;
            }
        }
    }
    giveFocusTo(controls[next], natives);
    return true;
}

bool KeyboardFocus::isInUse(const Natives& natives)
{
    return s_focused || natives.keyboardFocus();
}

bool KeyboardFocus::enterScreen(Stage& stage, Natives& natives)
{
    if (NativeField* field = natives.keyboardFocus(); field && !isCoveredByModalLayer(*field))
        return true;
    // The ring's control belonged to the screen before; a new object may even sit at its address.
    s_focused = nullptr;
    return move(stage, natives, false);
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

// For comparing addresses only; the object may no longer exist.
const DisplayObject* KeyboardFocus::focusedIdentity()
{
    return s_focused;
}

void KeyboardFocus::clear()
{
    // Without a ring there is nothing to redraw. A field's keyboard focus is left alone.
    if (!s_focused)
        return;
    s_focused = nullptr;
    DisplayObject::markSceneChanged();
}

} // namespace kv
