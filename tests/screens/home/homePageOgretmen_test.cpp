/*
 * Runs the app with role "2", so that it lands on homePageOgretmen, and checks what that screen
 * shows, opens and requests. Most tests get a started app from startHome; the ranking test builds
 * the harness itself, because its answer has to be scripted before start(). From there a test taps
 * by id, advances the simulated time, and reads back the scene, the alerts, the recorded requests
 * and the globals. Those globals also carry input: pending push data and sayfaTipi are set by a
 * test before the tap that leads to their use.
 */
#include "app/globals.h"
#include "tests/screens/home/homeFixture.h"

namespace kv::test {
namespace {

TEST(HomePageOgretmen, JoinsTheClassLectureIDsInOrder)
{
    // IDs may arrive as numbers or as strings and are joined as received: 12, 7, 30 becomes
    // "12,7,30", not sorted. An empty array gives an empty string rather than a stray comma.
    struct Case {
        nlohmann::json lectures;
        std::string joined;
    } cases[] = {
        {nlohmann::json::parse(R"([{"classLectureID":12},{"classLectureID":7},{"classLectureID":30}])"), "12,7,30"},
        {nlohmann::json::parse(R"([{"classLectureID":"12"}])"), "12"},
        {nlohmann::json::array(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.joined);
        auto app = startHome("2", [&](nlohmann::json& meta) { meta["classLecture"] = c.lectures; });
        EXPECT_EQ(globals().classLectureIDString, c.joined);
    }
}

TEST(HomePageOgretmen, RankingWaitsForTheFirstAnswerAndBadgeOnTheButtonToo)
{
    HarnessOptions options;
    options.handshake = loggedInAs("2");
    options.handshake["userInfo"]["meta"]["notificationUnreadCount"] = "2";
    AppHarness app(options);
    // Copied after the unread count was set to "2", so the answers given later still carry that
    // count and can light the badge.
    nlohmann::json meta = options.handshake["userInfo"]["meta"];
    meta["competitionData"] = {{"listOrder", 3}};
    meta["waitingQuestionCount"] = 14;
    meta["solvedQuestionCount"] = "6";
    // The first answer is held back so that the screen can be seen before it.
    bool release = false;
    // The responder captures release and meta by reference and builds its answer at each request.
    // Setting release or erasing a key further down therefore changes the next answer without
    // scripting a new one. Until then the body is the text 404 under HTTP status 200.
    app.service().answer("user/meta/check", [&](const RecordedRequest&) {
        return release ? CannedAnswer{200, meta.dump()} : CannedAnswer{200, "404", "text/plain"};
    });
    app.start();
    ASSERT_TRUE(app.waitForScene("homePageOgretmen"));
    auto texts = app.driver({{"cmd", "texts"}})["texts"];
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Yükleniyor..."), texts.end());
    // The handshake already says 2 unread, yet the header badge stays hidden until a first answer
    // has come, while the menu's badge below is shown from the handshake alone.
    EXPECT_FALSE(isShown(app, "bildirimBadge"));
    app.tap("yanMenuBtn");
    app.advance(300);
    EXPECT_TRUE(isShown(app, "bildirimBadgeMenu"));
    app.tap("anaSayfaBtn");
    app.advance(300);

    release = true;
    // One refresh period of 3000 ms is enough for the released answer to arrive and replace the
    // loading text.
    app.advance(3000);
    texts = app.driver({{"cmd", "texts"}})["texts"];
    for (const char* expected : {"3. Sıradasın", "14 Soru", "6 Soru"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    EXPECT_TRUE(isShown(app, "bildirimBadge"));

    // A record without competitionData keeps the ranking.
    meta.erase("competitionData");
    app.advance(3000);
    texts = app.driver({{"cmd", "texts"}})["texts"];
    EXPECT_NE(std::find(texts.begin(), texts.end(), "3. Sıradasın"), texts.end());
}

TEST(HomePageOgretmen, SignOutOpensDuringTheSlideOtherEntriesWait)
{
    struct Case {
        std::string entry;
        std::string scene; // "" expects the sign-out confirmation at once
    } cases[] = {{"bildirimlerBtn", "bildirimlerSayfa"},
                 {"profilimBtn", "profileEditPage"},
                 {"iletisimBtn", "iletisimSayfa"},
                 {"cikisYapBtn", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        auto app = startHome("2");
        app->service().answer("user/notification/list", nlohmann::json{{"data", nlohmann::json::array()}});
        app->tap("yanMenuBtn");
        // The tap falls halfway through the menu's 200 ms slide. Sign-out must react there; the
        // other entries must ignore it and work on the second tap, made after 200 ms more.
        app->advance(100);
        app->tap(c.entry);
        app->advance(kFrame);
        EXPECT_EQ(app->scene(), "homePageOgretmen");
        if (c.scene.empty()) {
            ASSERT_EQ(app->alerts().size(), 1u);
            EXPECT_EQ(app->alerts()[0]["buttons"], nlohmann::json({"Çıkış Yap", "İptal"}));
            continue;
        }
        EXPECT_TRUE(app->alerts().empty());
        app->advance(200);
        app->tap(c.entry);
        EXPECT_TRUE(app->waitForScene(c.scene));
    }
}

TEST(HomePageOgretmen, CardsOpenTheirListsAndEveryDepartureStopsTheRefresh)
{
    struct Case {
        std::string card;
        std::string scene;
        std::string sayfaTipi;
    } cases[] = {{"soruSayisiGroup", "sorularimListOgretmen", "poll"},
                 {"cevapSayisiGroup", "sorularimListOgretmen", "solved"},
                 {"siralamaGroup", "eniyilerSayfa", ""},
                 {"profilGroup", "profileEditPage", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        auto app = startHome("2");
        // Cleared so that the empty value expected for the ranking and profile cards shows that
        // those taps leave sayfaTipi alone.
        globalVars().sayfaTipi.clear();
        app->tap(c.card);
        ASSERT_TRUE(app->waitForScene(c.scene));
        EXPECT_EQ(globalVars().sayfaTipi, c.sayfaTipi);
        // Only the application-wide poll is left: one request per 3000 ms.
        const auto before = app->requests("user/meta/check").size();
        app->advance(9000);
        // 9000 ms at one request per 3000 ms makes 3. A home refresh still running after the
        // departure would push the count above that.
        EXPECT_EQ(app->requests("user/meta/check").size() - before, 3u);
    }
}

TEST(HomePageOgretmen, PollPushOpensThePoolAndQuestionPushStays)
{
    {
        auto app = startHome("2");
        // The home is already up when the push data is set, so the test leaves for the profile and
        // comes back to have the home look at it.
        globals().pushNotificationData = {{"gotoPage", "teacherPoll"}};
        app->tap("profilGroup");
        ASSERT_TRUE(app->waitForScene("profileEditPage"));
        app->tap("geriBtn");
        ASSERT_TRUE(app->waitForScene("sorularimListOgretmen", 3000));
        EXPECT_EQ(globalVars().sayfaTipi, "poll");
        // The pending push is emptied once it has been followed; otherwise the next visit to the
        // home would open the pool again.
        EXPECT_EQ(globals().pushNotificationData, nlohmann::json::object());
        EXPECT_TRUE(app->requests("question/get/").empty());
    }
    {
        auto app = startHome("2");
        globals().pushNotificationData = {{"gotoPage", "question"}, {"questionID", "5"}};
        app->tap("profilGroup");
        ASSERT_TRUE(app->waitForScene("profileEditPage"));
        app->tap("geriBtn");
        ASSERT_TRUE(app->waitForScene("homePageOgretmen"));
        // Leaves time for a wrong navigation to start before the scene is checked. The question
        // push must neither be fetched nor dropped on this screen.
        app->advance(500);
        EXPECT_EQ(app->scene(), "homePageOgretmen");
        EXPECT_EQ(globals().pushNotificationData["gotoPage"], "question");
        EXPECT_TRUE(app->requests("question/get/5").empty());
    }
}

} // namespace
} // namespace kv::test
