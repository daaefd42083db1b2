#pragma once
// The real window signed in as a student (or a teacher), at the home screen; or signed out, at the
// welcome screen.

#include "tests/support/windowHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace kv::test {

inline std::unique_ptr<WindowHarness> openHomeWindow(const std::string& role = "3",
                                                     const std::function<void(nlohmann::json&)>& editUser = {})
{
    WindowHarnessOptions options;
    options.handshake = loggedInAs(role);
    if (editUser)
        editUser(options.handshake["userInfo"]);
    auto app = std::make_unique<WindowHarness>(options);
    app->service().answer("user/meta/check", options.handshake["userInfo"]["meta"]);
    app->service().answer("user/setpushtoken", nlohmann::json{{"status", 1}});
    app->start();
    EXPECT_TRUE(app->waitForScene(role == "3" ? "homePage" : "homePageOgretmen")) << "home not reached";
    return app;
}

inline std::unique_ptr<WindowHarness> openWelcomeWindow()
{
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    auto app = std::make_unique<WindowHarness>(options);
    app->start();
    EXPECT_TRUE(app->waitForScene("welcomePage"));
    return app;
}

} // namespace kv::test
