/*
 * The whole application runs inside AppHarness, and time moves when a test calls advance(), so
 * polls and answers happen at known moments. A test fills HarnessOptions, builds the harness,
 * starts it, steps time or sends driver commands, and then reads requests, alerts, the scene and
 * the application's globals. Options must be complete before the harness is built, and a canned
 * answer must be set before the step that fetches it. The globals are shared state that some tests
 * reset by hand, so that an old value cannot pass for a new one.
 */
#include "app/globals.h"
#include "tests/support/appHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

namespace kv::test {
namespace {

// On the welcome screen only the application-wide poll asks for metadata.
HarnessOptions signedOut()
{
    HarnessOptions o;
    o.handshake = loggedOut();
    return o;
}

TEST(Startup, MetadataPollEveryThreeSecondsKeepsMetaWithoutUserID)
{
    AppHarness app(signedOut());
    app.service().answer("user/meta/check", nlohmann::json{{"creditBalance", "99"}});
    app.start();
    app.advance(30000);
    app.advance(0); // the last poll goes out in the step after it was made
    // 30000 ms at one poll per 3000 ms makes ten polls, and the tenth is counted only because of
    // the extra advance(0).
    EXPECT_EQ(app.requests("user/meta/check").size(), 10u);
    // The answer had a creditBalance but no userID, so none of it may reach meta.
    EXPECT_FALSE(globalVars().meta.contains("creditBalance"));

    // The same poll with a userID is taken over, and one more period of 3000 ms is enough for it.
    app.service().answer("user/meta/check", nlohmann::json{{"userID", "7"}, {"creditBalance", "3"}});
    app.advance(3000);
    app.advance(0);
    EXPECT_EQ(globalVars().meta["creditBalance"], "3");
}

// What a person reads on the console is a line per failure or change: the polls of the welcome screen
// and of both homes, answered as usual, put nothing there (the driver and --verbose still get them).
TEST(Startup, TheUsualPollsPutNothingOnTheConsole)
{
    struct Case {
        const char* name;
        nlohmann::json handshake;
        nlohmann::json meta;
        const char* keptLine; // what the driver still gets, when the poll writes one
    } cases[] = {
        {"welcome", loggedOut(), {{"status", 1}}, "user/meta/check: userID yok, meta değişmedi"},
        {"student home", loggedInAs("3"), {{"userID", "7"}, {"creditBalance", "3"}}, nullptr},
        {"teacher home", loggedInAs("2"), {{"userID", "8"}, {"creditBalance", "0"}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HarnessOptions o;
        o.handshake = c.handshake;
        AppHarness app(o);
        app.service().answer("user/meta/check", c.meta);
        app.start();
        // The first period passes before the capture begins, so that what starting up and the
        // first poll write is not counted.
        app.advance(3000);
        app.advance(0);
        std::ostringstream seen;
        // The stream buffer of std::cerr is swapped to catch what is written. It has to be put
        // back before seen is destroyed, or std::cerr would keep a dangling buffer, and so the
        // checks wait until after the restore.
        std::streambuf* const stderrBuffer = std::cerr.rdbuf(seen.rdbuf());
        app.advance(30000);
        app.advance(0);
        std::cerr.rdbuf(stderrBuffer);
        EXPECT_EQ(seen.str(), "");
        // Proves that the console was quiet while polls were running, not because they had
        // stopped. It is a lower bound, as the polls made before the capture count too.
        EXPECT_GE(app.requests("user/meta/check").size(), 10u);
        if (c.keptLine) {
            const auto lines = app.consoleLines();
            // The line that was kept off the console must still be among the lines the driver
            // gets.
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.keptLine), lines.end());
        }
    }
}

TEST(Startup, DevelopmentServiceWarningOnlyForHttpDev)
{
    // Both parts of the address matter: the dev host with https gives no warning, and neither does
    // http with another host.
    const std::pair<std::string, bool> cases[] = {
        {"http://dev.kovalen.invalid/api/", true},
        {"https://dev.kovalen.invalid/api/", false},
        {"http://127.0.0.1/api/", false},
    };
    for (const auto& [url, warns] : cases) {
        HarnessOptions o = signedOut();
        // The init-capture copies the address into the lambda. Before C++20 a structured binding
        // cannot be captured by its plain name.
        o.editSettings = [url = url](Settings& s) { s.apiUrl = url; };
        AppHarness app(o);
        app.start();
        const auto alerts = app.alerts();
        // The emptiness test comes first, so that alerts[0] is not touched when nothing was shown.
        const bool shown = !alerts.empty() && alerts[0]["title"] == "DİKKAT!";
        EXPECT_EQ(shown, warns) << url;
        if (shown) {
            EXPECT_EQ(alerts[0]["message"],
                      "Bu bir developer servisidir. Eğer bu uygulama release versiyon ise lütfen url değiştirin ");
            EXPECT_EQ(alerts[0]["buttons"], nlohmann::json::array({"Tamam"}));
        }
    }
}

TEST(Startup, RemovesOldQuestionPhotosOnly)
{
    AppHarness app(signedOut());
    // The files have to be there before start(), which does the cleaning. Each temporary stream
    // closes at the end of its statement, so the file is complete by then.
    for (const char* name : {"soruResmi1.jpg", "soruResmi12.jpg", "question.jpg", "05-photo.jpg"})
        std::ofstream(app.tempDir() / name) << "x";
    app.start();
    EXPECT_FALSE(std::filesystem::exists(app.tempDir() / "soruResmi1.jpg"));
    EXPECT_FALSE(std::filesystem::exists(app.tempDir() / "soruResmi12.jpg"));
    EXPECT_TRUE(std::filesystem::exists(app.tempDir() / "question.jpg"));
    EXPECT_TRUE(std::filesystem::exists(app.tempDir() / "05-photo.jpg"));
}

TEST(Startup, LaunchLinkAndFirstScreenByPlatform)
{
    struct Case {
        const char* platform;
        std::optional<std::string> url;
        const char* urlVar;
        const char* scene;
    } cases[] = {
        {"Linux", "kovalen://x?12345,5551234567", "kovalen://x?12345,5551234567", "splashPage"},
        {"Linux", "https://elsewhere/", "", "splashPage"},
        {"Android", "kovalen://x?1,2", "kovalen://x?1,2", "splashPage"},
        {"Android", std::nullopt, "", "splashPage"},
        {"Mac OS X", "kovalen://x?1,2", "", "splashPage"},
        {"Symbian", std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        HarnessOptions o = signedOut();
        o.platformName = c.platform;
        o.launchUrl = c.url;
        AppHarness app(o);
        app.start();
        EXPECT_EQ(globalVars().urlVar, c.urlVar) << c.platform;
        EXPECT_EQ(app.scene(), c.scene) << c.platform;
        app.advance(0);
        // The token request belongs to the splash page: one where that scene came up, none where
        // no scene did.
        EXPECT_TRUE(app.requests("token").size() == (std::string(c.scene).empty() ? 0u : 1u)) << c.platform;
    }
}

TEST(Startup, PushNotificationsWhileActiveAskFirst)
{
    AppHarness app(signedOut());
    app.start();
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    const nlohmann::json data = {{"gotoPage", "question"}, {"questionID", "55"}};

    // Data that is null, a plain text or an array is no object to act on, so neither an active nor
    // an inactive push may raise an alert or store anything.
    for (const nlohmann::json& absent :
         {nlohmann::json(nullptr), nlohmann::json("question"), nlohmann::json::array()}) {
        app.driver({{"cmd", "push"}, {"message", "Yeni cevap"}, {"data", absent}, {"active", true}});
        app.driver({{"cmd", "push"}, {"message", "Yeni cevap"}, {"data", absent}, {"active", false}});
    }
    EXPECT_TRUE(app.alerts().empty());
    EXPECT_EQ(globals().pushNotificationData, nlohmann::json::object());

    app.driver({{"cmd", "push"}, {"message", "Yeni cevap"}, {"data", data}, {"active", true}});
    auto alerts = app.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["title"], "Bilgi!");
    EXPECT_EQ(alerts[0]["message"], "Yeni cevap");
    EXPECT_EQ(alerts[0]["buttons"], nlohmann::json::array({"Tamam", "İptal"}));
    app.pressAlert("İptal");
    // While the application is active, the data is stored only on consent, so "İptal" leaves both
    // the stored object and the scene as they were.
    EXPECT_EQ(globals().pushNotificationData, nlohmann::json::object());
    EXPECT_EQ(app.scene(), "welcomePage");

    app.driver({{"cmd", "push"}, {"message", "Yeni cevap"}, {"data", data}, {"active", true}});
    app.pressAlert("Tamam");
    // The data is already stored when the button press returns, before time moves on to the scene
    // change.
    EXPECT_EQ(globals().pushNotificationData, data);
    app.advance(100);
    // No home screen was built in this run, so refresh has no role to follow.
    EXPECT_TRUE(app.waitForScene("welcomePage"));
    // The scene is welcomePage before and after, so the previous scene is what shows that refresh
    // was passed through.
    EXPECT_EQ(app.state()["previous"], "refresh");

    // The accepted push left the same data behind. Without this reset the next check would hold
    // even if the inactive push stored nothing.
    globals().pushNotificationData = nlohmann::json::object();
    app.driver({{"cmd", "push"}, {"message", "x"}, {"data", data}, {"active", false}});
    EXPECT_EQ(globals().pushNotificationData, data);
    // A push that arrives while the application is inactive is taken over without asking.
    EXPECT_TRUE(app.alerts().empty());

    app.driver({{"cmd", "pushIds"}, {"userId", "player-1"}, {"token", "push-token-1"}});
    // A null token keeps the earlier one, while the user ID is still replaced, which gives
    // player-2 together with push-token-1.
    app.driver({{"cmd", "pushIds"}, {"userId", "player-2"}, {"token", nullptr}});
    EXPECT_EQ(globals().projectUserID, "player-2");
    EXPECT_EQ(globals().projectPushToken, "push-token-1");
}

TEST(Startup, AcceptedNotificationGoesThroughRefreshToTheHomeOfTheRole)
{
    const std::pair<const char*, const char*> cases[] = {{"3", "homePage"}, {"2", "homePageOgretmen"}};
    for (const auto& [role, home] : cases) {
        HarnessOptions o;
        o.handshake = loggedInAs(role);
        AppHarness app(o);
        app.start();
        // The home has to be built before the push, because refresh follows the role of a home
        // screen that already exists.
        ASSERT_TRUE(app.waitForScene(home));
        // Emptied so that the last check proves that the way through refresh set it again, and not
        // the first login.
        globalVars().statu = "";
        app.driver({{"cmd", "push"}, {"message", "m"}, {"data", {{"gotoPage", "none"}}}, {"active", true}});
        app.pressAlert("Tamam");
        app.advance(100);
        EXPECT_TRUE(app.waitForScene(home)) << role;
        EXPECT_EQ(app.state()["previous"], "refresh") << role;
        EXPECT_EQ(globalVars().statu, std::string(role) == "3" ? "ogrenci" : "ogretmen");
    }
}

} // namespace
} // namespace kv::test
