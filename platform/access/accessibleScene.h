#pragma once
// The scene as assistive technology sees it: the controls and texts a person could see right now, each
// with a role, a name, its visible bounds and its states, in reading order.
//
// The scene is read, not declared: image buttons and cards (pressables) are buttons named by their label
// or the texts inside them, pressables inside a scroll view list items, switches check boxes or radio
// buttons, the tabs of a tab bar page tabs, native fields fields, texts static text, and any other object
// with an id that takes touches (itself, or through a child without an id: its hit area) a button. An object's
// AccessibleInfo overrides the role and the name. Texts inside a control are its name, not separate
// entries. Hidden, clipped and transparent objects are left out, like anything a person cannot see.
// A group with the dialog role is a node of its own, the nodes inside it name it as their dialog, and
// nothing drawn before it is read while it shows: a modal layer hides the screen from a screen reader
// even where its dimming lets the eye see through.

#include "platform/display/accessible.h"
#include "platform/display/geometry.h"

#include <functional>
#include <string>
#include <vector>

namespace kv {

class DisplayObject;
class Stage;

enum class AccessibleKind {
    Button,
    StaticText,
    CheckBox,
    RadioButton,
    PageTab,
    ListItem,
    Picture,
    Field, // a native field: object is the NativeField
    Dialog,
    TextEntry, // a drawn stand-in for a field: taking the keyboard focus taps it open
};

struct AccessibleNode {
    DisplayObject* object = nullptr;
    AccessibleKind kind = AccessibleKind::StaticText;
    std::string name;
    std::string value; // what a stand-in for a field shows (its label's text is the name)
    Rect bounds;       // the visible part, in content units
    bool checked = false;
    bool selected = false;
    bool pressed = false;
    bool disabled = false;
    const DisplayObject* dialog = nullptr; // the dialog this node is inside, if any
    [[nodiscard]] bool isControl() const
    {
        return kind != AccessibleKind::StaticText && kind != AccessibleKind::Picture && kind != AccessibleKind::Dialog;
    }
};

// Names of controls that show no text (an icon button, a card of pictures), by the control's id; the
// application installs its table once at start-up. Unnamed controls are listed with an empty name.
using AccessibleNameLookup = std::function<std::string(const DisplayObject&)>;
void setAccessibleNameLookup(AccessibleNameLookup lookup);

[[nodiscard]] std::vector<AccessibleNode> accessibleNodes(const Stage& stage);

} // namespace kv
