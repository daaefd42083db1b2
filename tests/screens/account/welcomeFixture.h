#pragma once
// The real app on the welcome screen of a signed-out device, against a scripted service with a class
// list; a login lands on the real home screens.

#include "tests/support/appHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::test {

class WelcomeTest : public ::testing::Test {
protected:
    // Class list of the scripted service: three classes with numeric ids 5, 6, 7.
    static nlohmann::json classList();
    static HarnessOptions options(const std::string& platformName = "Linux");

    // Starts the app with that class list (null: the "404" empty answer) and waits for welcomePage.
    void startApp(HarnessOptions o = options(), const nlohmann::json& classes = classList());

    AppHarness& app() { return *m_app; }
    // Shorthands for the harness's own (tests/support/driverCalls.h).
    [[nodiscard]] std::string fieldText(const std::string& id) { return m_app->fieldText(id); }
    [[nodiscard]] bool isVisible(const std::string& id) { return m_app->isShown(id); }
    [[nodiscard]] std::string text(const std::string& id) { return m_app->text(id); }
    [[nodiscard]] nlohmann::json topAlert() { return m_app->topAlert(); }
    void fill(const std::string& id, const std::string& value) { m_app->fill(id, value); }
    void touchAt(double x, double y) { m_app->touchAt(x, y); }
    void tapAndSettle(const std::string& id) { m_app->tapAndSettle(id); }
    [[nodiscard]] std::vector<std::string> analyticsScreens() { return m_app->analyticsScreens(); }

    // Shows the registration panel and fills every input of it but the ones listed.
    void fillRegistration(const std::vector<std::string>& leaveEmpty = {});
    // Registration accepted, "Tamam" pressed: the SMS panel is shown (countdown running).
    void reachSmsPanelByRegistering();

private:
    std::unique_ptr<AppHarness> m_app;
};

} // namespace kv::test
