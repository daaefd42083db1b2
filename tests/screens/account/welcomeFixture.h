#pragma once
// The real app on the welcome screen of a signed-out device, against a scripted service with a class
// list. The home screens are stood in for while their own module is not there, so a login can land.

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
    [[nodiscard]] std::string fieldText(const std::string& id);
    [[nodiscard]] bool isVisible(const std::string& id);
    [[nodiscard]] std::string text(const std::string& id);
    // The newest alert; fails the test when there is none.
    [[nodiscard]] nlohmann::json topAlert();
    // Types into a field and removes the focus, as a user leaving the field.
    void fill(const std::string& id, const std::string& value);
    // A finger down and up at a point (content units), whatever is there.
    void touchAt(double x, double y);
    // Taps, then lets 400 ms pass (fades and slides end).
    void tapAndSettle(const std::string& id);
    // Screen names logged to the analytics since the last call.
    [[nodiscard]] std::vector<std::string> analyticsScreens();

    // Shows the registration panel and fills every input of it but the ones listed.
    void fillRegistration(const std::vector<std::string>& leaveEmpty = {});
    // Registration accepted, "Tamam" pressed: the SMS panel is shown (countdown running).
    void reachSmsPanelByRegistering();

private:
    std::unique_ptr<AppHarness> m_app;
};

} // namespace kv::test
