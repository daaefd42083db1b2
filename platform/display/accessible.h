#pragma once
// What assistive technology is told about a display object, where the object's kind does not say it.
// The scene is painted on one canvas, so a screen reader knows only what platform/access reads from the
// tree: widgets by their type, texts as text. An object whose meaning is only drawn (an icon, a picture of
// a text, a card made of a group) can carry its role and name here.

#include <optional>
#include <string>

namespace kv {

enum class AccessibleRole {
    Inferred, // a text reads as text, an object with an id and a touch listener as a button, others not at all
    Ignored,  // neither the object nor anything inside it is announced
    Button,
    StaticText,
    CheckBox,
    RadioButton,
    PageTab,
    ListItem,
    Picture,
    Dialog,    // a modal layer named by its title: what lies under it is not read while it is up
    TextEntry, // a drawn text standing in for a hidden field: an editable text, the keyboard opens the field
};

struct AccessibleInfo {
    AccessibleRole role = AccessibleRole::Inferred;
    std::string name;             // "" takes the texts inside the object, in reading order
    std::optional<bool> selected; // a tab drawn by a screen says whether it is the selected one
    std::optional<bool> checked;  // a check box drawn from a sprite says whether it is ticked
};

} // namespace kv
