#include "app/globals.h"
#include "app/userActions.h"
#include "tests/support/appHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kv::test {
namespace {

TEST(ErrorReport, TwoQuickErrorsSendTwoReportsAndShowOneRestartAlert)
{
    AppHarness app;
    app.service().answer("error/app", nlohmann::json{{"status", 1}});
    app.start();
    ASSERT_TRUE(app.waitForScene("homePage"));
    addAction("krediGroup");
    addAction("geriBtn");

    app.driver({{"cmd", "throw"}, {"message", "boom"}});
    app.driver({{"cmd", "throw"}, {"message", "bang"}});
    app.advance(100);

    // Both reports go out in the same step on two connections, so the service may see them in either order.
    auto reports = app.requests("error/app");
    ASSERT_EQ(reports.size(), 2u);
    std::vector<std::string> messages;
    for (const auto& r : reports) {
        messages.push_back(r.formValue("errorMessage").value_or(""));
        EXPECT_TRUE(r.formValue("errorTrace"));
    }
    std::sort(messages.begin(), messages.end(),
              [](const std::string& a, const std::string& b) { return a.ends_with("boom") > b.ends_with("boom"); });
    EXPECT_EQ(messages[0], "<b>Current Scene :</b> homePage<br /><br /><b>Previous Scene :</b> splashPage<br /><br />"
                           "<b>User Actions :</b> krediGroup >> geriBtn<br /><br /><b>Errors :</b> boom");
    EXPECT_TRUE(messages[1].ends_with("<b>Errors :</b> bang")) << messages[1];

    const auto alerts = app.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["title"], "Hata!");
    EXPECT_EQ(alerts[0]["message"], "Uygulamada bir hata meydana geldi tekrar başlatılacak.");
    EXPECT_EQ(alerts[0]["buttons"], nlohmann::json::array({"Tamam"}));

    // The first error counts as handled, the second not: it reaches the console.
    bool unhandledLogged = false;
    for (const auto& line : app.consoleLines())
        unhandledLogged = unhandledLogged || line.find("bang") != std::string::npos;
    EXPECT_TRUE(unhandledLogged);

    const auto tokenBefore = app.requests("token").size();
    app.pressAlert("Tamam");
    ASSERT_TRUE(app.waitForScene("splashPage"));
    ASSERT_TRUE(app.waitForScene("homePage"));
    const auto handshakes = app.requests("token");
    ASSERT_EQ(handshakes.size(), tokenBefore + 1);
    EXPECT_EQ(handshakes.back().header("Auth"), "tok-handshake"); // the restart keeps the headers

    // After the restart alert closed, the next error shows it again.
    app.driver({{"cmd", "throw"}, {"message", "again"}});
    EXPECT_EQ(app.alerts().size(), 1u);
}

} // namespace
} // namespace kv::test
