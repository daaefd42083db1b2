#pragma once
// The framed note under the photo of a new question and of an answer: the multi-line native field
// `aciklamaText` (recording "aciklamaTextEvent") in a light frame that turns teal while it is typed in.
// On an iPhone the card the box lies on rises 300 units meanwhile, so the keyboard does not cover it.
//
//     m_note = std::make_unique<NoteBox>(card, NoteBoxOptions{.x = 34, .y = top, .width = inner,
//                                                            .label = kNotePlaceholder, .maxBytes = 500});
//     m_note->field().text();     // the label while nothing was typed
//     m_note->clearKeyboard();    // a tap beside the card

#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/native/nativeField.h"

#include <cstddef>
#include <functional>
#include <string>

namespace kv {

struct NoteBoxOptions {
    double x = 0, y = 0; // top-left corner of the frame in the card
    double width = 0, height = 220;
    std::string label;                   // the field's first text
    std::size_t maxBytes = 0;            // 0: no limit
    bool filled = false;                 // white behind the text
    bool plainOnReturn = false;          // the return key takes the teal frame away as well
    std::function<bool()> ignoring = {}; // true while the field's events are left alone (a picker over it)
};

class NoteBox {
public:
    // `card` is the group the box lies on; it rests where it is now.
    NoteBox(Group& card, NoteBoxOptions options);
    NoteBox(const NoteBox&) = delete;
    NoteBox& operator=(const NoteBox&) = delete;

    [[nodiscard]] NativeField& field() const { return *m_field; }
    // The keyboard away and the frame plain again.
    void clearKeyboard();

private:
    void onEvent(const EditEvent& e);

    Group& m_card;
    double m_cardRestY;
    NoteBoxOptions m_options;
    RectShape* m_frame = nullptr;
    NativeField* m_field = nullptr;
};

} // namespace kv
