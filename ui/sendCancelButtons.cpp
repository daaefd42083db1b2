/*
 * Adds a send and a cancel button to a card, side by side around a centre line, each calling its
 * own callback if one is set.
 */
#include "ui/sendCancelButtons.h"

#include "platform/widget/imageButton.h"
#include "ui/typography.h"

#include <utility>

namespace kv {

void addSendCancelButtons(Group& card, SendCancelButtons buttons)
{
    ImageButtonSpec send;
    send.defaultImage = "images/soruGonderBtn.png";
    send.overImage = "images/soruGonderBtnHover.png";
    send.width = SendCancelButtons::kWidth;
    send.height = SendCancelButtons::kHeight;
    send.label = buttons.sendLabel;
    send.labelStyle = TextStyle{typography::kMedium, typography::kBody, Color{1, 1, 1, 1}, TextAlign::Center};
    send.id = "soruGonderBtn";
    send.onRelease = [onSend = std::move(buttons.onSend)](const TouchEvent&) {
        if (onSend)
            onSend();
    };
    // With centreX 300 and gap 20, send ends at 290 and cancel starts at 310.
    card.add<ImageButton>(send)->setPosition(buttons.centreX - buttons.gap / 2 - SendCancelButtons::kWidth,
                                             buttons.top);

    // The copy brings over size and label style. Images, label, id and onRelease must all be
    // replaced, or the cancel button would look like or act as send.
    ImageButtonSpec cancel = send;
    cancel.defaultImage = "images/vazgecBtn.png";
    cancel.overImage = "images/vazgecBtnHover.png";
    cancel.label = "Vazgeç";
    cancel.id = "vazgecBtn";
    cancel.onRelease = [onCancel = std::move(buttons.onCancel)](const TouchEvent&) {
        if (onCancel)
            onCancel();
    };
    card.add<ImageButton>(cancel)->setPosition(buttons.centreX + buttons.gap / 2, buttons.top);
}

} // namespace kv
