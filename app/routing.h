#pragma once
// Role routing: "3" (student) goes to homePage, "2" (teacher) to homePageOgretmen.

#include "platform/navigation/screenManager.h"

#include <optional>
#include <string>

namespace kv {

inline constexpr const char* kRoleStudent = "3";
inline constexpr const char* kRoleTeacher = "2";

// The home screen of a role, or nothing for an unknown role.
[[nodiscard]] std::optional<std::string> homeScreenFor(const std::string& role);
// userGroupID of userInfo of the sign-in record (the authoritative role), "" when unknown.
[[nodiscard]] std::string signedInRole();
// Goes to the home screen of the signed-in role; an unknown role goes to welcomePage (console line).
void gotoHomeOfRole(Transition t);

} // namespace kv
