/*
 * Drives the login panel in a running app and checks alerts, scene, global state and userData.json
 * after scripted answers to user/login. A test starts the app, sets the answer before the tap,
 * fills both fields, taps the button and then advances the clock, because an answer takes effect
 * only once time moves on. Reads use a default that fails the check when the key is missing, so an
 * absent value cannot pass for a right one.
 */
#include "app/globals.h"
#include "tests/screens/account/welcomeFixture.h"

#include <fstream>

namespace kv::test {
namespace {

using LoginPanel = WelcomeTest;

TEST_F(LoginPanel, ValidationNamesEachEmptyFieldAndSendsNothing)
{
    struct Case {
        const char* phone; // "" leaves the field showing its label
        const char* password;
        const char* message;
    } cases[] = {
        {"", "", "Bu alanları boş bırakmayın\nTELEFON NUMARASI\nŞİFRE"},
        {"5550000001", "", "Bu alanları boş bırakmayın\nŞİFRE"},
        {"", "ogrenci123", "Bu alanları boş bırakmayın\nTELEFON NUMARASI"},
        {"5550000001", "ŞİFRE", "Bu alanları boş bırakmayın\nŞİFRE"}, // typing the label counts as empty
    };
    // Each case gets a newly started app, so text typed or an alert raised for one case can't
    // satisfy the checks of the next.
    for (const auto& c : cases) {
        startApp();
        if (*c.phone)
            fill("telNoText", c.phone);
        if (*c.password)
            fill("sifreText", c.password);
        app().tap("loginBtn");
        const auto alert = topAlert();
        EXPECT_EQ(alert.value("title", ""), "Hata") << c.message;
        EXPECT_EQ(alert.value("message", ""), c.message);
        // Time for a wrongly sent request to reach the service before its list is checked for
        // being empty.
        app().advance(100);
        EXPECT_TRUE(app().requests("user/login").empty());
    }
}

TEST_F(LoginPanel, SuccessStoresTheUserAndRoutesByRole)
{
    const std::pair<std::string, std::string> cases[] = {{"3", "homePage"}, {"2", "homePageOgretmen"}};
    for (const auto& [role, home] : cases) {
        startApp();
        const nlohmann::json user = {{"userID", "41"},
                                     {"userGroupID", role},
                                     {"nameSurname", "Deniz Kaya"},
                                     {"meta", {{"creditBalance", "12"}}}};
        app().service().answer("user/login", nlohmann::json{{"status", 1}, {"userData", user}});
        fill("telNoText", "5550000001");
        fill("sifreText", "ogrenci123");
        app().tap("loginBtn");
        // Checked before the clock moves, while the request is still pending; the matching check
        // after the scene change expects the indicator off.
        EXPECT_TRUE(app().state().value("activity", false));
        app().advance(0); // the answer arrives; the home screen's own requests are still out
        EXPECT_EQ(globalVars().meta.value("creditBalance", ""), "12") << role;
        ASSERT_TRUE(app().waitForScene(home, 2000)) << role;
        EXPECT_FALSE(app().state().value("activity", true));

        const auto sent = app().requests("user/login");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].form, (FormFields{{"mobilePhone", "5550000001"}, {"password", "ogrenci123"}}));

        std::ifstream file(app().dataDir() / "userData.json");
        const auto stored = nlohmann::json::parse(file);
        EXPECT_EQ(stored["userInfo"], user);
        // The scripted answer has no token, so the value in the file must have been held from
        // before the login.
        EXPECT_EQ(stored.value("token", ""), "tok-handshake");
    }
}

TEST_F(LoginPanel, RefusalShowsTheFirstErrorAndKeepsTheFields)
{
    startApp();
    // Two errors are sent, and the alert must show the first alone.
    app().service().answer("user/login", nlohmann::json{{"status", 0}, {"errors", {"Şifre hatalı", "ikinci"}}});
    fill("telNoText", "5550000001");
    fill("sifreText", "yanlis");
    app().tap("loginBtn");
    app().advance(100);
    const auto alert = topAlert();
    EXPECT_EQ(alert.value("title", ""), "Uyarı");
    EXPECT_EQ(alert.value("message", ""), "Şifre hatalı");
    EXPECT_EQ(app().scene(), "welcomePage");
    EXPECT_EQ(fieldText("telNoText"), "5550000001");
    EXPECT_EQ(fieldText("sifreText"), "yanlis");
}

TEST_F(LoginPanel, MalformedOrUnknownRoleAnswersLeaveTheScreenUsable)
{
    // Three ways to be unusable: success with a role that is neither 2 nor 3, an object without a
    // status, and JSON that isn't an object at all.
    const nlohmann::json answers[] = {
        {{"status", 1}, {"userData", {{"userGroupID", "9"}}}},
        {{"unexpected", true}},
        nlohmann::json::array({1, 2}),
    };
    for (const auto& answer : answers) {
        startApp();
        app().service().answer("user/login", answer);
        fill("telNoText", "5550000001");
        fill("sifreText", "ogrenci123");
        app().tap("loginBtn");
        app().advance(300);
        EXPECT_EQ(app().scene(), "welcomePage") << answer.dump();
        EXPECT_FALSE(app().state().value("activity", true));
        tapAndSettle("kayitOlBtnEtkiAlan"); // still answers touches
        EXPECT_TRUE(isVisible("adSoyadText")) << answer.dump();
    }
}

TEST_F(LoginPanel, AnswerCutOffMidwayOnlyTurnsTheIndicatorOff)
{
    startApp();
    // A handler is passed instead of JSON so that the answer can carry the dropConnection flag.
    app().service().answer("user/login", [](const RecordedRequest&) {
        CannedAnswer a;
        a.dropConnection = true;
        return a;
    });
    fill("telNoText", "5550000001");
    fill("sifreText", "ogrenci123");
    app().tap("loginBtn");
    app().advance(300);
    EXPECT_TRUE(app().alerts().empty());
    EXPECT_FALSE(app().state().value("activity", true));
    EXPECT_EQ(app().scene(), "welcomePage");
}

} // namespace
} // namespace kv::test
