#include "ui/textFieldRules.h"

#include "app/userActions.h"
#include "platform/display/shapes.h"
#include "platform/platform.h"

#include <memory>
#include <optional>

namespace kv {

std::string cutToBytes(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    // text[end] is the first byte dropped, and it exists because text is longer than maxBytes. For
    // "aé" (61 C3 A9) and a limit of 2, end moves from A9 to C3 and only "a" stays.
    std::size_t end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) so the cut falls before a character's first byte.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

bool isFieldEmpty(const NativeField& field, const std::string& label)
{
    // Typing exactly the label also counts as empty.
    return field.text().empty() || (!label.empty() && field.text() == label);
}

void applyFieldRules(NativeField& field, FieldRules rules)
{
    if (!rules.label.empty()) {
        field.setText(rules.label);
        field.setAccessibleName(rules.label); // what a screen reader calls it once the label is typed over
    }
    // The text as the byte limit last cut it, while the field still holds it (shared: the field calls a
    // copy of its listener).
    auto cut = std::make_shared<std::optional<std::string>>();
    field.setListener([rules = std::move(rules), cut](const EditEvent& e) {
        NativeField& f = *e.target;
        EditEvent event = e;
        switch (e.phase) {
        case EditPhase::Began:
            if (!rules.label.empty() && f.text() == rules.label) {
                f.setText("");
                event.text.clear();
            }
            if (rules.password)
                f.setSecure(true);
            break;
        case EditPhase::Editing:
            if (rules.maxBytes == 0)
                break;
            // A letter that did not fit ends the text: a shorter one typed after it would otherwise slip
            // into the room it left, and the name would lose a letter in the middle.
            if (const auto& kept = *cut; kept && f.text().size() > kept->size() && f.text().starts_with(*kept)) {
                f.setText(*kept);
                event.text = f.text();
            } else if (f.text().size() > rules.maxBytes) {
                *cut = cutToBytes(f.text(), rules.maxBytes);
                f.setText(**cut);
                event.text = f.text();
            } else if (*cut && f.text() != **cut) {
                cut->reset();
            }
            break;
        case EditPhase::Ended:
            if (f.text().empty() && !rules.label.empty()) {
                f.setText(rules.label);
                event.text = rules.label;
                if (rules.password)
                    f.setSecure(false);
            }
            if (!rules.actionName.empty())
                addAction(rules.actionName);
            break;
        case EditPhase::Submitted:
            if (rules.submitRemovesFocus && platform().natives->keyboardFocus() == &f)
                platform().natives->setKeyboardFocus(nullptr);
            break;
        }
        if (rules.onEvent)
            rules.onEvent(event);
    });
}

RectShape* addFocusClearingBackground(Group& view, std::function<void()> onTap)
{
    const auto& stage = *platform().stage;
    const Rect area = stage.actualContentArea();
    auto* back = view.add<RectShape>(area.width, area.height);
    back->setAnchor(0, 0);
    back->setPosition(area.x, area.y);
    back->setFill(Color{1, 1, 1, 0});
    back->setHitTestable(true);
    back->toBack();
    back->setOnTap([onTap = std::move(onTap)](const TapEvent&) {
        // Clearing the focus first lets onTap set a new one without losing it.
        platform().natives->setKeyboardFocus(nullptr);
        if (onTap)
            onTap();
        return true;
    });
    return back;
}

} // namespace kv
