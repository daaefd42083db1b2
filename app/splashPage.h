#pragma once
// splashPage: restores or creates the sign-in file, sends the handshake and shows the splash image.
// No controls, no back-key handling, no analytics name.

#include "platform/navigation/screen.h"

namespace kv {

class SplashPage : public Screen {
public:
    void create(Group& view, const nlohmann::json& params) override;
};

} // namespace kv
