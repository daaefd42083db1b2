#pragma once
// A framed row holding a display text and its native field (a GeciciPair): the text shows the value, a
// released tap on it records the Gecici action and opens the field with the keyboard; the field follows
// the label-as-placeholder rules and its byte limit, the text mirrors it while the user types.
//
//     FieldPairRow name(card, {.x = 80, .y = 500, .label = "Ad Soyad", .stored = userName, .maxBytes = 35,
//                              .fieldId = "adSoyadText", .geciciId = "adSoyadInputGecici"});
//     if (name.isEmpty()) ...      // the label, or nothing typed
//     name.value();                // "" while the label shows

#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/native/nativeField.h"

#include <memory>
#include <optional>
#include <string>

namespace kv {

class GeciciPair;

struct FieldPairRowOptions {
    double x = 0, y = 0; // top-left corner of the row in the parent group
    double width = 560, height = 80;
    std::string label;  // shown while there is no value
    std::string stored; // the value at build; "" shows the label
    std::size_t maxBytes = 0;
    std::string fieldId;  // the field's id, also recorded when it is left
    std::string geciciId; // the display text's id, also recorded when it is tapped
    KeyboardType keyboard = KeyboardType::Default;
    bool framed = true;
    std::optional<TextStyle> font{}; // Roboto-Light 32 by default
};

class FieldPairRow {
public:
    FieldPairRow(Group& parent, FieldPairRowOptions options);
    ~FieldPairRow();
    FieldPairRow(const FieldPairRow&) = delete;
    FieldPairRow& operator=(const FieldPairRow&) = delete;

    // The field's text as it stands (the label while nothing was typed).
    [[nodiscard]] std::string fieldText() const;
    // The value, or "" while the field shows its label.
    [[nodiscard]] std::string value() const;
    [[nodiscard]] bool isEmpty() const;

    // The field in front (text hidden, field opaque and visible), without the keyboard.
    void showField();
    // The display text in front, showing the field's text; the field hidden.
    void showText();
    void removeListeners();

    [[nodiscard]] Group& root() const { return *m_root; }
    [[nodiscard]] NativeField& field() const { return *m_field; }
    [[nodiscard]] TextObject& text() const { return *m_text; }

private:
    std::string m_label;
    Group* m_root = nullptr;
    NativeField* m_field = nullptr;
    TextObject* m_text = nullptr;
    std::unique_ptr<GeciciPair> m_pair;
};

} // namespace kv
