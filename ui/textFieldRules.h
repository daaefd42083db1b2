#pragma once
// The conventions of the application's native fields:
//   - label as placeholder: the field shows its label as text; taking the focus while it shows the label
//     empties it (a password field then masks); losing the focus empty puts the label back (and unmasks);
//     a field that shows its label counts as empty;
//   - length limits in UTF-8 bytes, cut back to the longest beginning that ends on a character boundary;
//   - the return key removes the keyboard focus;
//   - leaving the field records its action name in the trail.
// A tap on the screen background removes the focus too: see addFocusClearingBackground().

#include "platform/display/group.h"
#include "platform/native/nativeField.h"

#include <functional>
#include <string>
#include <string_view>

namespace kv {

// The longest beginning of text of at most maxBytes bytes that does not split a UTF-8 character.
[[nodiscard]] std::string cutToBytes(std::string_view text, std::size_t maxBytes);

struct FieldRules {
    std::string label;        // shown as the initial text; "" for none
    bool password = false;    // masked while it holds user text
    std::size_t maxBytes = 0; // 0: no limit
    std::string actionName;   // recorded when the field loses the focus; "" records nothing
    bool submitRemovesFocus = true;
    // Called after the rules ran, with the event (the text already cut to the limit for Editing).
    std::function<void(const EditEvent&)> onEvent;
};

// Installs the rules as the field's listener and sets its initial text to the label.
void applyFieldRules(NativeField& field, FieldRules rules);

// True when the field is empty or still shows its label.
[[nodiscard]] bool isFieldEmpty(const NativeField& field, const std::string& label);

// A transparent, hit-testable rectangle at the bottom of `view` covering the actual content area; a tap
// on it removes the keyboard focus and then calls onTap (for screens that record "clearKeyboard").
RectShape* addFocusClearingBackground(Group& view, std::function<void()> onTap = {});

} // namespace kv
