#pragma once
// Native single-line text fields and multi-line text boxes. They live in the display tree (so they move,
// fade and hide with it) but are not painted by the scene: the backend draws the real field above
// everything, as a phone does, except over an open overlay: a field under one is not shown and takes
// no input until it has gone (platform/navigation/modalLayer.h). The field's state lives here; backends mirror it and report user input
// with userEdit()/userBegan()/userSubmitted().
//
// Events: Began when the field takes the keyboard focus, Editing after each change of its text by the
// user (not by setText), Ended when it loses the focus, Submitted on the return key.
//
// A field with the Number keyboard takes digits only, as a phone's number pad does: other characters
// typed or pasted are dropped and the digits kept.

#include "platform/display/displayObject.h"
#include "platform/display/shapes.h"

#include <functional>
#include <string>
#include <vector>

namespace kv {

enum class EditPhase { Began, Editing, Ended, Submitted };
enum class KeyboardType { Default, Number, Phone, Email };

struct EditEvent {
    EditPhase phase = EditPhase::Began;
    std::string text;          // text after the change
    std::string oldText;       // text before it (Editing)
    std::string newCharacters; // what the user typed in this change (Editing)
    class NativeField* target = nullptr;
};

class NativeField : public DisplayObject {
public:
    using Listener = std::function<void(const EditEvent&)>;

    NativeField(double width, double height, bool multiline);
    ~NativeField() override;

    [[nodiscard]] ObjectKind kind() const override { return ObjectKind::NativeField; }
    [[nodiscard]] Size contentSize() const override { return m_size; }
    void setSize(double w, double h) override;
    [[nodiscard]] bool isMultiline() const { return m_multiline; }

    [[nodiscard]] const std::string& text() const { return m_text; }
    void setText(std::string t); // no Editing event
    [[nodiscard]] const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string p);
    [[nodiscard]] bool isSecure() const { return m_secure; }
    void setSecure(bool s);
    [[nodiscard]] KeyboardType keyboardType() const { return m_keyboard; }
    void setKeyboardType(KeyboardType k);
    [[nodiscard]] bool autocorrection() const { return m_autocorrect; }
    void setAutocorrection(bool on);
    [[nodiscard]] const TextStyle& font() const { return m_font; }
    void setFont(TextStyle f); // font file, size, colour, alignment
    [[nodiscard]] bool hasBackground() const { return m_background; }
    void setHasBackground(bool on);
    [[nodiscard]] bool isEditable() const { return m_editable; }
    void setEditable(bool on);
    void setListener(Listener l) { m_listener = std::move(l); }

    [[nodiscard]] bool isFocused() const;

    // --- called by backends (and the driver) for what the user did ---
    void userBegan(); // takes the keyboard focus
    void userEdit(const std::string& newText, const std::string& typed);
    void userSubmitted();

    // Every live field, in creation order; backends walk it to place their widgets.
    [[nodiscard]] static const std::vector<NativeField*>& all();
    [[nodiscard]] static std::uint64_t generation(); // moves whenever any field's state changes

private:
    friend class Natives;
    void emit(EditPhase phase, const std::string& oldText = {}, const std::string& typed = {});
    Size m_size;
    bool m_multiline;
    std::string m_text, m_placeholder;
    bool m_secure = false;
    KeyboardType m_keyboard = KeyboardType::Default;
    bool m_autocorrect = true;
    TextStyle m_font;
    bool m_background = true;
    bool m_editable = true;
    Listener m_listener;
};

class TextField : public NativeField {
public:
    TextField(double width, double height) : NativeField(width, height, false) {}
};

class TextBox : public NativeField {
public:
    TextBox(double width, double height) : NativeField(width, height, true) {}
};

} // namespace kv
