/*
 * Drives the app through failing logins, a password reset and a throw requested through the
 * driver, then searches its console output for the secrets involved. The harness runs the app
 * against a scripted service that gives a refused login, a server error and finally no connection.
 * The answers are set up before the requests, and the console is read last so that it covers the
 * whole run.
 */
#include "app/serviceAccess.h"
#include "tests/support/appHarness.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

constexpr const char* kPassword = "Gizli-Parola-42";
constexpr const char* kPin = "864213";
constexpr const char* kToken = "tok-Zq81-secret-handshake";

TEST(Secrets, NoPasswordPinTokenOrConsumerSecretOnTheConsole)
{
    HarnessOptions o;
    o.handshake = loggedOut(kToken);
    AppHarness app(o);
    app.service().answer("user/login", [](const RecordedRequest&) {
        return CannedAnswer{200, R"({"status":0,"errors":["Telefon numarası veya şifre hatalı"]})"};
    });
    app.service().answer("user/password/reset/change", [](const RecordedRequest&) {
        return CannedAnswer{500, "<html>Internal error</html>"};
    });
    app.start();
    ASSERT_TRUE(app.waitForScene("welcomePage"));

    // Through the real login form when the welcome screen has it, and through service access directly.
    if (app.find("telNoText").value("found", false) && app.find("loginBtn").value("found", false)) {
        app.type("telNoText", "5551234567");
        app.type("sifreText", kPassword);
        app.driver({{"cmd", "blur"}});
        app.tap("loginBtn");
        app.advance(200);
    }
    // These run whether or not the form was found, so the checks below do not depend on the
    // welcome screen.
    postForm("user/login", {{"mobilePhone", "5551234567"}, {"password", kPassword}}, {});
    postForm("user/password/reset/change", {{"pin", kPin}, {"password", kPassword}}, {});
    app.advance(200);
    // Cuts the connection so that the same login also takes the failure path.
    app.service().setReachable(false);
    postForm("user/login", {{"mobilePhone", "5551234567"}, {"password", kPassword}}, {});
    app.advance(200);
    app.service().setReachable(true);
    app.driver({{"cmd", "throw"}, {"message", "boom"}});
    app.advance(3100);

    // Without a request that carried the password and some console output, the search below would
    // pass with nothing tested.
    ASSERT_FALSE(app.requests("user/login").empty());
    EXPECT_EQ(app.requests("user/login").back().formValue("password"), kPassword); // it did go out
    const auto lines = app.consoleLines();
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        for (const std::string& secret :
             {std::string(kPassword), std::string(kPin), std::string(kToken), app.settings().consumerSecret}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << "console line shows a secret: " << line;
        }
    }
}

} // namespace
} // namespace kv::test
