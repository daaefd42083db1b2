#pragma once
// The header bar of every screen but the splash and welcome screens: images/yeniHeaderBar.png stretched
// to the actual content width at the top, images/logo.png centred in it at the header height / 2.1, and
// the back button geriBtn (images/geriBtnIcon.png) at the right end, centred at y 60. Under it the light
// grey background (220, 221, 223) and a white card as wide as the actual content width / 1.1.

#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/widget/imageButton.h"
#include "ui/palette.h"

#include <functional>

namespace kv {

struct HeaderBarParts {
    RectShape* background = nullptr; // light grey, behind everything
    RectShape* card = nullptr;       // white content card
    ImageObject* bar = nullptr;
    ImageObject* logo = nullptr;
    ImageButton* geriBtn = nullptr;
    double height = 0; // of the header bar, in content units
};

struct HeaderBarOptions {
    std::function<void()> onBack; // on release of geriBtn
    bool withCard = true;
    double cardTop = -1;    // -1: right under the header
    double cardHeight = -1; // -1: down to the bottom of the actual content area
};

// Builds the background, card and header into `view` (background first, so screen content goes on top).
HeaderBarParts buildHeaderBar(Group& view, HeaderBarOptions options);

using palette::kScreenBackground;

} // namespace kv
