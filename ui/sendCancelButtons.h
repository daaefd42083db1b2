#pragma once
// The two buttons under a question's or an answer's note: "soruGonderBtn" (its label given) and
// "vazgecBtn" ("Vazgeç"), side by side about the card's centre.
//
//     addSendCancelButtons(*card, {.centreX = width / 2, .top = y, .gap = 30, .sendLabel = "Gönder",
//                                  .onSend = [this] { send(); }, .onCancel = [this] { leave(); }});

#include "platform/display/group.h"

#include <functional>
#include <string>

namespace kv {

struct SendCancelButtons {
    static constexpr double kWidth = 270, kHeight = 90;

    double centreX = 0, top = 0;
    double gap = 20; // between the two
    std::string sendLabel;
    std::function<void()> onSend = {}, onCancel = {};
};

void addSendCancelButtons(Group& card, SendCancelButtons buttons);

} // namespace kv
