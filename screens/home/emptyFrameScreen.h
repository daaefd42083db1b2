#pragma once
// A screen that the homes lead to but whose content comes later: the frame (header bar, logo, white card),
// its analytics name and a working back button and back key. The parameters it was opened with are kept
// for inspection, as the full screen will read them.

#include "ui/appScreen.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace kv {

struct EmptyFrameSpec {
    // The analytics name; a function, since some screens name themselves by what they show.
    std::function<std::string()> analyticsName;
    // The back target: "" goes to the home of the signed-in role.
    std::function<std::string()> backTarget;
};

class EmptyFrameScreen : public AppScreen {
public:
    explicit EmptyFrameScreen(EmptyFrameSpec setup);

    void sahneGeriGit() override;
    [[nodiscard]] const nlohmann::json& openedWith() const { return m_params; }

protected:
    void onCreate(Group& view, const nlohmann::json& params) override;

private:
    EmptyFrameSpec m_spec;
    nlohmann::json m_params = nlohmann::json::object();
};

} // namespace kv
