#pragma once
// A display text and its native field (the ...Gecici pairs of the profile, payment and contact screens).
// The text shows the value; releasing a touch on it records the Gecici action, hides the text, shows the
// field and gives it the focus; while the user types, the text mirrors the field. The text keeps to its
// room (its wrap width, else the field's width, on maxLines lines): a long value shrinks, then is cut with
// "…"; the field keeps the whole value. A pair drawn in a box of its own takes a touch anywhere in that
// box, not only on the lines its text covers (a message box is far taller than its one-line label).

#include "platform/display/shapes.h"
#include "platform/display/textFit.h"
#include "platform/native/nativeField.h"

#include <string>

namespace kv {

class GeciciPair {
public:
    // Neither is owned: both live in the screen's view. The field starts hidden, the text shown.
    // `box`, when given, is the frame around the pair: a touch on it acts as one on the text.
    // To assistive technology and the keyboard the pair is one editable text named `label` (by default
    // the field's own accessible name, its label-as-placeholder): Tab onto the text opens the field.
    GeciciPair(TextObject& text, NativeField& field, std::string geciciActionName, int maxLines = 1,
               DisplayObject* box = nullptr, std::string label = {});

    // Text to field: records the action, hides the text, shows the field, gives it the focus.
    void switchToField();
    // Field to text (when the screen shows the display text again).
    void switchToText();
    // Mirrors a field's text into the display text; call from the field's Editing handler.
    void mirror(const std::string& fieldText);

    [[nodiscard]] TextObject& text() const { return *m_text; }
    [[nodiscard]] NativeField& field() const { return *m_field; }

private:
    TextObject* m_text;
    NativeField* m_field;
    std::string m_action;
    std::string m_label;
    TextFit m_fit;
};

} // namespace kv
