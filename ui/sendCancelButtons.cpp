/*
 * Adds two image buttons to a card, placed symmetrically about a given centre, and moves the
 * caller's callbacks into their release handlers.
 */
#include "ui/sendCancelButtons.h"

#include "platform/widget/imageButton.h"

#include <utility>

namespace kv {

void addSendCancelButtons(Group& card, SendCancelButtons spec)
{
    ImageButtonSpec send;
    send.defaultImage = "images/soruGonderBtn.png";
    send.overImage = "images/soruGonderBtnHover.png";
    send.width = SendCancelButtons::kWidth;
    send.height = SendCancelButtons::kHeight;
    send.label = spec.sendLabel;
    send.labelStyle = TextStyle{"fonts/Roboto-Medium.ttf", 30, Color{1, 1, 1, 1}, TextAlign::Center};
    send.id = "soruGonderBtn";
    send.onRelease = [onSend = std::move(spec.onSend)](const TouchEvent&) {
        if (onSend)
            onSend();
    };
    // With centreX 320 and gap 30 this button starts at 35 and ends at 305; the other starts at
    // 335.
    card.add<ImageButton>(send)->setPosition(spec.centreX - spec.gap / 2 - SendCancelButtons::kWidth, spec.top);

    // The copy takes over size and label style. Whatever differs must be set again below,
    // onRelease above all, or this button would send.
    ImageButtonSpec cancel = send;
    cancel.defaultImage = "images/vazgecBtn.png";
    cancel.overImage = "images/vazgecBtnHover.png";
    cancel.label = "Vazgeç";
    cancel.id = "vazgecBtn";
    cancel.onRelease = [onCancel = std::move(spec.onCancel)](const TouchEvent&) {
        if (onCancel)
            onCancel();
    };
    card.add<ImageButton>(cancel)->setPosition(spec.centreX + spec.gap / 2, spec.top);
}

} // namespace kv
