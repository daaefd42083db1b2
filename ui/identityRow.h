#pragma once
// The national identity number row, shared by the profile screen and the payment screen's profile step:
// a native numeric field `tcNoText` (11 bytes) hidden behind its display text `tcNoTextGecici`, a display
// text and field pair. Both start with the stored number, or with the label "TC Kimlik No" when there is
// none. Tapping the text records "tcNoTextGecici" and opens the field; the field empties the label when
// editing begins, cuts the text to 11 bytes while typing (the display text follows), records "tcNoText"
// and puts the label back into an empty field when editing ends; the return key closes the keyboard.
//
//     IdentityRow tc(group, {.x = 40, .y = 200, .width = 560, .height = 80,
//                            .stored = textOf(userInfo, "tcKimlik")});
//     if (!tc.isComplete()) ...                // the label or fewer than 11 bytes
//     postForm(..., {{"tcKimlik", tc.value()}}); // "" while the label shows

#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/native/nativeField.h"

#include <memory>
#include <optional>
#include <string>

namespace kv {

class FieldPairRow;

struct IdentityRowOptions {
    double x = 0, y = 0; // top-left corner of the row in the parent group
    double width = 560, height = 80;
    std::string stored;              // userInfo.tcKimlik; "" shows the label
    bool framed = true;              // a light framed box behind the row; false for hosts that draw their own
    std::optional<TextStyle> font{}; // the field's and the display text's font; Roboto-Light 32 by default
};

class IdentityRow {
public:
    static constexpr const char* kLabel = "TC Kimlik No";
    static constexpr std::size_t kLimit = 11;

    IdentityRow(Group& parent, IdentityRowOptions options);
    ~IdentityRow();
    IdentityRow(const IdentityRow&) = delete;
    IdentityRow& operator=(const IdentityRow&) = delete;

    // The field's text as it stands (the label while nothing was typed).
    [[nodiscard]] std::string fieldText() const;
    // The number, or "" while the field shows its label.
    [[nodiscard]] std::string value() const;
    // Holds a number of 11 bytes (the check of the "Güncelle" buttons).
    [[nodiscard]] bool isComplete() const;

    // The field in front (display text hidden, field opaque and visible), without the keyboard: what a
    // host does when an overlay above it starts to close.
    void showField();
    // The display text in front, showing the field's text; the field hidden.
    void showText();
    // The whole row shown or hidden (a row whose item is not missing).
    void setVisible(bool visible);
    // Removes the field's and the display text's handlers (the host's clean-up).
    void removeListeners();

    [[nodiscard]] Group& root() const;
    [[nodiscard]] NativeField& field() const;
    [[nodiscard]] TextObject& text() const;

private:
    std::unique_ptr<FieldPairRow> m_row;
};

} // namespace kv
