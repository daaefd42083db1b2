#pragma once
// refresh: shows nothing; once shown it routes to the home screen of the global userGroupID.

#include "platform/navigation/screen.h"

namespace kv {

class RefreshPage : public Screen {
public:
    void create(Group& view, const nlohmann::json& params) override;
    void show(Phase phase, const nlohmann::json& params) override;
};

} // namespace kv
