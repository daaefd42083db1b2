#pragma once
// Starts the real app signed in as a student or a teacher and waits until the home screen has appeared.

#include "platform/navigation/screenManager.h"
#include "platform/platform.h"
#include "tests/support/appHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace kv::test {

inline constexpr double kFrame = 1000.0 / 60;

// The home of the role, after its entrance; editMeta changes the metadata of the handshake's user record,
// editUser the user record itself.
inline std::unique_ptr<AppHarness> startHome(const std::string& role,
                                             const std::function<void(nlohmann::json&)>& editMeta = {},
                                             const std::function<void(nlohmann::json&)>& editUser = {})
{
    HarnessOptions options;
    options.handshake = loggedInAs(role);
    if (editMeta)
        editMeta(options.handshake["userInfo"]["meta"]);
    if (editUser)
        editUser(options.handshake["userInfo"]);
    auto app = std::make_unique<AppHarness>(options);
    // The home's own refresh answers with the same record unless a test scripts another.
    app->service().answer("user/meta/check", options.handshake["userInfo"]["meta"]);
    app->service().answer("user/setpushtoken", nlohmann::json{{"status", 1}});
    app->start();
    const std::string home = role == "3" ? "homePage" : "homePageOgretmen";
    EXPECT_TRUE(app->waitForScene(home, 3000)) << "home not reached";
    return app;
}

// The driver's "visible" of an object (false when it does not exist).
inline bool isShown(AppHarness& app, const std::string& id)
{
    return app.isShown(id);
}

} // namespace kv::test
