/*
 * Maps a role to its home screen, reading the role from the sign-in record at each call, and sends
 * an unknown role to the welcome screen.
 */
#include "app/routing.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "app/serviceAccess.h"
#include "platform/platform.h"

namespace kv {

std::optional<std::string> homeScreenFor(const std::string& role)
{
    if (role == kRoleStudent)
        return "homePage";
    if (role == kRoleTeacher)
        return "homePageOgretmen";
    return std::nullopt;
}

std::string signedInRole()
{
    // A numeric 3 becomes "3" here, so it matches the role constants too; a missing userInfo gives
    // "".
    return textOf(objectOf(globals().userData, "userInfo"), "userGroupID");
}

void gotoHomeOfRole(Transition t)
{
    const auto home = homeScreenFor(signedInRole());
    if (!home) {
        consoleLine("Bilinmeyen kullanıcı rolü: giriş sayfasına dönülüyor");
        platform().screens->gotoScreen("welcomePage", std::move(t));
        return;
    }
    platform().screens->gotoScreen(*home, std::move(t));
}

} // namespace kv
