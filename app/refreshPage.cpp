#include "app/refreshPage.h"

#include "app/globals.h"
#include "app/routing.h"
#include "app/serviceAccess.h"
#include "platform/platform.h"

namespace kv {

void RefreshPage::create(Group& /*view*/, const nlohmann::json& /*params*/) {}

void RefreshPage::show(Phase phase, const nlohmann::json& /*params*/)
{
    if (phase != Phase::Did)
        return;
    // The change waits for the end of this event: the screen manager is still finishing this one.
    platform().scheduler.post([] {
        auto& screens = *platform().screens;
        const auto& role = globals().userGroupID;
        if (role == kRoleStudent) {
            globalVars().statu = "ogrenci";
            screens.gotoScreen("homePage");
        } else if (role == kRoleTeacher) {
            globalVars().statu = "ogretmen";
            screens.gotoScreen("homePageOgretmen", {Effect::CrossFade, 400, nlohmann::json::object()});
        } else {
            // No home screen was built yet in this run: the welcome screen is the only sure target.
            consoleLine("refresh: rol bilinmiyor, giriş sayfası açılıyor");
            screens.gotoScreen("welcomePage", {Effect::CrossFade, 400, nlohmann::json::object()});
        }
    });
}

} // namespace kv
