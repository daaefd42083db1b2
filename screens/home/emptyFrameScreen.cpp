/*
 * Builds a screen that has only a header bar, keeps its opening parameters, and calls the
 * functions in its description for the analytics name and the back target.
 */
#include "screens/home/emptyFrameScreen.h"

#include "app/routing.h"
#include "platform/platform.h"
#include "ui/headerBar.h"

namespace kv {

EmptyFrameScreen::EmptyFrameScreen(EmptyFrameSpec setup) : AppScreen(""), m_spec(std::move(setup)) {}

void EmptyFrameScreen::onCreate(Group& view, const nlohmann::json& params)
{
    m_params = params;
    if (m_spec.analyticsName)
        logScreenName(m_spec.analyticsName());
    HeaderBarOptions header;
    header.onBack = [this] { geriBtnReleased(); };
    buildHeaderBar(view, std::move(header));
}

void EmptyFrameScreen::sahneGeriGit()
{
    // Asked at every step back, so the target can depend on the state at that moment. Without a
    // function the text is empty and the base class decides.
    const std::string target = m_spec.backTarget ? m_spec.backTarget() : std::string{};
    if (target.empty()) {
        AppScreen::sahneGeriGit();
        return;
    }
    platform().screens->gotoScreen(target, {Effect::SlideFromLeft, 400, nlohmann::json::object()});
}

} // namespace kv
