/*
 * Drives the student's home screen in the running app with taps, touches, keys and scripted
 * service answers, then checks the scene, the alerts, the recorded requests and the shared
 * globals. Each test starts its app through startHome, scripts further answers before the step
 * that asks for them, and moves time on with advance() so that slides, timers and replies take
 * place. Tests with a Case table build a new app for each row. The menu is opened with openMenu,
 * which leaves the waiting to its caller.
 */
#include "app/globals.h"
#include "platform/access/keyboardFocus.h"
#include "platform/display/shapes.h"
#include "screens/detail/soruDetaySayfa.h"
#include "tests/screens/home/homeFixture.h"
#include "tests/support/accessibleScene.h"

namespace kv::test {
namespace {

// Half of that slide, so a tap made now meets a menu that is still moving.
constexpr double kMidSlide = 100; // the menu slides in over 200 ms

// Returns with the slide only just begun. The caller chooses how far to advance: kMidSlide for a
// tap on the moving menu, 300 ms for one that is in place.
void openMenu(AppHarness& app)
{
    app.tap("yanMenuBtn");
}

TEST(HomePage, ShowsTheFiguresOfTheMetadataAndFollowsTheRefresh)
{
    // The figures come partly as strings and partly as a number, since both forms must end in the
    // same kind of text: "7" gives "7 Kredi" and 9 gives "9 Soru".
    auto app = startHome("3", [](nlohmann::json& meta) {
        meta["creditBalance"] = "7";
        meta["waitingQuestionCount"] = "2";
        meta["answeredQuestionCount"] = 9;
    });
    EXPECT_EQ(app->find("krediGroup")["found"], true);
    // Only membership in the list of texts is checked, so their order and any further texts on the
    // screen do not matter.
    const auto texts = app->driver({{"cmd", "texts"}})["texts"];
    for (const char* expected : {"Merhaba,", "Ayşe Yılmaz", "7 Kredi", "2 Soru", "9 Soru"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;

    // The next answer of the home's own refresh replaces all three figures and meta.
    nlohmann::json changed = {{"userID", "101"},
                              {"creditBalance", "0"},
                              {"waitingQuestionCount", 4},
                              {"answeredQuestionCount", "10"},
                              {"notificationUnreadCount", "1"}};
    // This takes the place of the answer startHome scripted. The refresh runs every 3000 ms, so
    // 3100 ms holds one round and leaves 100 ms for its reply.
    app->service().answer("user/meta/check", changed);
    app->advance(3100);
    const auto after = app->driver({{"cmd", "texts"}})["texts"];
    for (const char* expected : {"0 Kredi", "4 Soru", "10 Soru"})
        EXPECT_NE(std::find(after.begin(), after.end(), expected), after.end()) << expected;
    // The balance is kept as a string, and meta holds the value in the form it was sent: the
    // string "10" replaces what was the number 9.
    EXPECT_EQ(globalVars().kalanKredi, "0");
    EXPECT_EQ(globalVars().meta["answeredQuestionCount"], "10");
    EXPECT_TRUE(isShown(*app, "bildirimBadge"));

    // A record without a balance changes nothing.
    app->service().answer("user/meta/check", nlohmann::json{{"userID", "101"}, {"notificationUnreadCount", 0}});
    app->advance(3000);
    // The record just sent has an unread count of 0, which would hide the badge if it were used. A
    // badge still shown proves that the whole record was passed over, not just its missing
    // balance.
    EXPECT_TRUE(isShown(*app, "bildirimBadge"));
    EXPECT_EQ(globalVars().kalanKredi, "0");
}

TEST(HomePage, UnreadBadgesFollowTheCount)
{
    // The count may come as a string or as a number. "0" is the row to watch: it is a non-empty
    // string and must still mean that nothing is unread.
    struct Case {
        nlohmann::json count;
        bool shown;
    } cases[] = {{"0", false}, {"1", true}, {0, false}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count.dump());
        auto app = startHome("3", [&](nlohmann::json& meta) { meta["notificationUnreadCount"] = c.count; });
        EXPECT_EQ(isShown(*app, "bildirimBadge"), c.shown);
        openMenu(*app);
        // The menu has a badge of its own, looked at once the 200 ms slide is over.
        app->advance(300);
        EXPECT_EQ(isShown(*app, "bildirimBadgeMenu"), c.shown);
    }
}

TEST(HomePage, NoCreditAsksToBuyForBothWaysIn)
{
    // Crosses the balance with the two ways to a new question, so that the menu entry and the
    // header button are held to the same rule.
    struct Case {
        std::string balance;
        bool viaMenu;
    } cases[] = {{"0", false}, {"0", true}, {"1", false}, {"1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.balance + (c.viaMenu ? " menu" : " header"));
        auto app = startHome("3", [&](nlohmann::json& meta) { meta["creditBalance"] = c.balance; });
        if (c.viaMenu) {
            openMenu(*app);
            app->advance(kMidSlide); // soruYollaBtn does not wait for the menu
            app->tap("soruYollaBtn");
        } else {
            app->tap("yeniSoruIconBtn");
        }
        if (c.balance == "0") {
            const auto alerts = app->alerts();
            // ASSERT, because the next lines index the first alert and must not run on an empty
            // list.
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0]["title"], "Yetersiz Kredi");
            EXPECT_EQ(alerts[0]["message"], "Krediniz kalmadı, lütfen yeni kredi yükleyin.");
            EXPECT_EQ(alerts[0]["buttons"], nlohmann::json({"Kredi Yükle", "Vazgeç"}));
            // The alert alone must not navigate; the screen changes only after a button is
            // pressed.
            EXPECT_EQ(app->scene(), "homePage");
            if (c.viaMenu)
                app->advance(300); // the screen must be shown and the menu in place before leaving
            app->pressAlert("Kredi Yükle");
            EXPECT_TRUE(app->waitForScene("krediSayfa"));
        } else {
            EXPECT_TRUE(app->alerts().empty());
            EXPECT_TRUE(app->waitForScene("newQuestionPage"));
        }
    }
}

TEST(HomePage, MenuEntriesThatNeedTheMenuInPlaceWaitForTheSlide)
{
    // These entries ignore a tap while the menu moves, unlike soruYollaBtn in the test above.
    struct Case {
        std::string entry;
        std::string scene; // "" expects the sign-out confirmation
    } cases[] = {{"sorularimBtn", "sorularimList"}, {"bildirimlerBtn", "bildirimlerSayfa"},
                 {"krediYukleBtn", "krediSayfa"},   {"profilimBtn", "profileEditPage"},
                 {"iletisimBtn", "iletisimSayfa"},  {"cikisYapBtn", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        auto app = startHome("3");
        // The empty list serves the row that opens bildirimlerSayfa.
        app->service().answer("user/notification/list", nlohmann::json{{"data", nlohmann::json::array()}});
        openMenu(*app);
        app->advance(kMidSlide);
        // Tapped 100 ms into the slide, so it must have no effect: a frame later the scene is the
        // same and no alert is up.
        app->tap(c.entry);
        app->advance(kFrame);
        EXPECT_EQ(app->scene(), "homePage");
        EXPECT_TRUE(app->alerts().empty());

        // 100 + 16.7 + 200 is about 317 ms since the menu was opened, well past the 200 ms slide,
        // so the same tap now counts.
        app->advance(200);
        app->tap(c.entry);
        if (c.scene.empty()) {
            // Exactly one alert also shows that the early tap was dropped and not kept for later,
            // which would have given two.
            ASSERT_EQ(app->alerts().size(), 1u);
            EXPECT_EQ(app->alerts()[0]["title"], "Uyarı");
        } else {
            EXPECT_TRUE(app->waitForScene(c.scene));
        }
    }
}

TEST(HomePage, AnaSayfaClosesTheMenuAtOnceAndCardsWaitForIt)
{
    auto app = startHome("3");
    openMenu(*app);
    app->advance(300);
    // While the menu is open the close area lies over the cards: the tap closes the menu, opens nothing.
    app->tap("krediGroup");
    // Leaves time for a wrongly accepted tap to show itself as a new scene or an alert.
    app->advance(300);
    EXPECT_EQ(app->scene(), "homePage");
    EXPECT_FALSE(app->alerts().size());

    openMenu(*app);
    app->advance(kMidSlide);
    // Tapped in mid-slide on purpose: this entry acts at once, where those of the previous test
    // wait for the menu.
    app->tap("anaSayfaBtn");
    app->advance(300);
    // The first bound is the left edge, so a value below 0 puts the menu beyond the left side.
    // Only then is the card under it free to take the next tap.
    EXPECT_LT(app->find("yanMenu")["bounds"][0].get<double>(), 0); // slid back out
    app->tap("krediGroup");
    EXPECT_TRUE(app->waitForScene("krediSayfa"));
    EXPECT_EQ(globalVars().kalanKredi, "5");
}

TEST(HomePage, TouchThatMovesElevenUnitsScrollsInsteadOfOpening)
{
    auto app = startHome("3");
    // Bounds are left, top, width and height, so the touch starts in the middle of the card and a
    // move of 11 units is judged by its distance alone.
    const auto b = app->find("soruSayisiGroup")["bounds"];
    const double x = b[0].get<double>() + b[2].get<double>() / 2, y = b[1].get<double>() + b[3].get<double>() / 2;
    // Each axis is tried alone. One app serves both moves and the tap below, so a scroll must also
    // leave the card able to take a later tap.
    for (const auto& [dx, dy] : {std::pair{0.0, 11.0}, std::pair{11.0, 0.0}}) {
        app->driver({{"cmd", "touch"}, {"phase", "began"}, {"x", x}, {"y", y}});
        app->driver({{"cmd", "touch"}, {"phase", "moved"}, {"x", x + dx}, {"y", y + dy}});
        app->driver({{"cmd", "touch"}, {"phase", "ended"}, {"x", x + dx}, {"y", y + dy}});
        // Half a second is enough for a scene change begun by mistake to be noticed.
        app->advance(500);
        EXPECT_EQ(app->scene(), "homePage") << dx << "," << dy;
    }
    // Ten units is still a tap.
    app->driver({{"cmd", "touch"}, {"phase", "began"}, {"x", x}, {"y", y}});
    app->driver({{"cmd", "touch"}, {"phase", "moved"}, {"x", x}, {"y", y + 10}});
    app->driver({{"cmd", "touch"}, {"phase", "ended"}, {"x", x}, {"y", y + 10}});
    EXPECT_TRUE(app->waitForScene("sorularimList"));
    // The tapped card leaves the kind of list in the shared sayfaTipi, here the waiting questions.
    EXPECT_EQ(globalVars().sayfaTipi, "waiting");
}

TEST(HomePage, BackKeyClosesTheMenuAndNeverLeaves)
{
    auto app = startHome("3");
    auto reply = app->driver({{"cmd", "key"}, {"name", "back"}});
    // Both flags are true although no menu is open, so the key is taken even when there is nothing
    // to close.
    EXPECT_EQ(reply["consumed"], nlohmann::json({true, true}));
    openMenu(*app);
    app->advance(300);
    reply = app->driver({{"cmd", "key"}, {"name", "back"}});
    EXPECT_EQ(reply["consumed"], nlohmann::json({true, true}));
    app->advance(300);
    // yanMenuEtkiAlan is shown only with the menu, so its absence is the sign that the key closed
    // it.
    EXPECT_FALSE(isShown(*app, "yanMenuEtkiAlan"));
    EXPECT_EQ(app->scene(), "homePage");
}

// The open menu is the dialog "Menü": the page beside it is not read, the keyboard goes into the menu and
// stays there, the back key (the desktop's Escape) closes it and the focus goes back to the menu button.
TEST(HomePage, TheOpenMenuIsADialogThatTakesTheFocusAndGivesItBack)
{
    auto app = startHome("3");
    Stage& stage = *app->platform().stage;
    Natives& natives = *app->platform().natives;
    const DisplayObject* menuButton = stage.findById("yanMenuBtn");
    // The focus is held by KeyboardFocus itself and not by the app, so it could outlast a test. It
    // is cleared here and again at the end; the clear at the start also covers a test that stopped
    // early at an ASSERT.
    KeyboardFocus::clear();
    // With nothing focused, the first move lands on the menu button. That makes it the object
    // which must get the focus back when the menu closes.
    ASSERT_TRUE(KeyboardFocus::move(stage, natives, false));
    ASSERT_EQ(KeyboardFocus::focusedIdentity(), menuButton);
    KeyboardFocus::followDialogs(stage, natives, false);

    openMenu(*app);
    app->advance(300);
    KeyboardFocus::followDialogs(stage, natives, false); // as the window does after every change
    const auto nodes = readScene(*app);
    const AccessibleNode* dialog = nullptr;
    // The pointer leads into nodes, so nodes must stay alive and unchanged for as long as dialog
    // is used.
    for (const AccessibleNode& n : nodes)
        dialog = n.kind == AccessibleKind::Dialog ? &n : dialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->name, "Menü");
    // Gathers the menu's controls in reading order, which is also the order expected of the Tab
    // key below.
    std::vector<const DisplayObject*> inside;
    for (const AccessibleNode& n : nodes) {
        if (&n == dialog)
            continue;
        EXPECT_EQ(n.dialog, dialog->object) << n.name << " is read outside the menu";
        if (n.isControl())
            inside.push_back(n.object);
    }
    EXPECT_NE(nodeNamed(nodes, "Çıkış Yap"), nullptr);
    EXPECT_EQ(nodeNamed(nodes, "Yeni Soru"), nullptr) << "the page beside the menu is read";
    ASSERT_FALSE(inside.empty());
    EXPECT_EQ(KeyboardFocus::focusedIdentity(), inside.front()) << "the focus did not go into the menu";
    // The focus starts on index 0 and step i expects index i modulo the size. With three controls
    // the steps visit 1, 2 and 0, so the last one proves that the focus wraps round inside the
    // menu.
    for (std::size_t i = 1; i <= inside.size(); ++i) {
        ASSERT_TRUE(KeyboardFocus::move(stage, natives, false));
        EXPECT_EQ(KeyboardFocus::focusedIdentity(), inside[i % inside.size()]) << "Tab left the menu";
    }

    app->driver({{"cmd", "key"}, {"name", "back"}});
    app->advance(300);
    // The focus is handed back by this call, so it has to come after the menu has closed and
    // before the focus is checked.
    KeyboardFocus::followDialogs(stage, natives, false);
    EXPECT_FALSE(isShown(*app, "yanMenuEtkiAlan"));
    EXPECT_EQ(KeyboardFocus::focusedIdentity(), menuButton) << "the focus did not go back to the menu button";
    EXPECT_NE(nodeNamed(readScene(*app), "Yeni Soru"), nullptr);
    KeyboardFocus::clear();
}

TEST(HomePage, LongNameShrinksByThreePointsUntilItFits)
{
    // Fits at a size above 60% of 55 (33): shrunk in steps of 3 and kept whole.
    const std::string name = "Abdurrahman Kara";
    // The name lies in the user record itself and not in its metadata, hence the empty second
    // argument.
    auto app = startHome("3", {}, [&](nlohmann::json& user) { user["nameSurname"] = name; });
    // A std::function and not a plain lambda, because the search calls itself by name for each
    // child. It goes depth first, enters only groups and returns the first text equal to the name,
    // or null.
    std::function<const TextObject*(const DisplayObject&)> findName = [&](const DisplayObject& o) -> const TextObject* {
        if (o.kind() == ObjectKind::Text && static_cast<const TextObject&>(o).text() == name)
            return static_cast<const TextObject*>(&o);
        if (o.kind() == ObjectKind::Group)
            for (const auto& child : static_cast<const Group&>(o).children())
                if (const auto* t = findName(*child))
                    return t;
        return nullptr;
    };
    auto* card = app->platform().stage->findById("profilGroup");
    ASSERT_NE(card, nullptr);
    const TextObject* text = findName(*card);
    ASSERT_NE(text, nullptr);
    const double size = text->style().size;
    EXPECT_LT(size, 55);
    // The lower bound is 0.6 * 55 = 33. From 55 the sizes tried are 52, 49, 46 and so on, so the
    // difference from 55 must divide by 3: at 46 it is 9.
    EXPECT_GE(size, 33);
    EXPECT_EQ(static_cast<int>(55 - size) % 3, 0);
    EXPECT_LE(text->width(), 340);
    // Measures the same name one step larger in a separate object, leaving the shown text alone.
    // It must be wider than 340, which proves that the shrinking stopped at the first size that
    // fits.
    TextObject bigger(name, [&] {
        auto s = text->style();
        s.size += 3;
        return s;
    }());
    EXPECT_GT(bigger.width(), 340);
}

TEST(HomePage, OwnRefreshStopsWhenAnotherScreenIsCurrent)
{
    auto app = startHome("3");
    // Counts only the requests made during the given time, so those from the start of the app do
    // not disturb the figures.
    const auto countOver = [&](double ms) {
        const auto before = app->requests("user/meta/check").size();
        app->advance(ms);
        return app->requests("user/meta/check").size() - before;
    };
    // On the home screen the application-wide poll and the home's refresh each ask every 3000 ms.
    EXPECT_EQ(countOver(9000), 6u);
    app->tap("krediGroup");
    ASSERT_TRUE(app->waitForScene("krediSayfa"));
    app->advance(3000); // the home's timer notices once and stops
    // Only the application-wide poll is left: 9000 / 3000 = 3 requests, against 2 * 3 = 6 on the
    // home screen. The 3000 ms before this keep the last round of the home's timer out of the
    // count.
    EXPECT_EQ(countOver(9000), 3u);
}

TEST(HomePage, SignOutKeepsTheUserOnA404Body)
{
    // The refusal is in the body: the text 404 leaves the user signed in on the home screen, while
    // a status of 1 leads to the welcome screen.
    struct Case {
        std::string body;
        std::string scene;
    } cases[] = {{"404", "homePage"}, {R"({"status":1})", "welcomePage"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto app = startHome("3");
        app->service().answerText("user/logout", c.body);
        openMenu(*app);
        app->advance(300);
        app->tap("cikisYapBtn");
        ASSERT_EQ(app->alerts().size(), 1u);
        EXPECT_EQ(app->alerts()[0]["message"], "Hesabınızdan çıkış yapmak istediğinize emin misiniz ?");
        EXPECT_EQ(app->alerts()[0]["buttons"], nlohmann::json({"Çıkış Yap", "İptal"}));
        app->pressAlert("Çıkış Yap");
        // The activity indicator is up as soon as the button is pressed and must be gone once the
        // answer is in, for the refusal as well as for the success.
        EXPECT_TRUE(app->state()["activity"].get<bool>());
        app->advance(100);
        EXPECT_FALSE(app->state()["activity"].get<bool>());
        EXPECT_TRUE(app->waitForScene(c.scene, 1000));
        // One press sends one request, also when the answer is a refusal.
        EXPECT_EQ(app->requests("user/logout").size(), 1u);
        EXPECT_EQ(app->requests("user/logout")[0].method, "GET");
    }
}

TEST(HomePage, EveryEntryRegistersThePushIdsAndDropsTheDraft)
{
    auto app = startHome("3");
    // The ids arrive after the first entry to the home, so that entry could only register empty
    // values; the second entry must send these.
    app->driver({{"cmd", "pushIds"}, {"userId", "player-1"}, {"token", "push-xyz"}});
    // Stands in for a question that was begun and left. The return to the home must leave both
    // values unset, not merely empty.
    globalVars().seciliDersText = "Matematik";
    globalVars().aciklama = "not";
    app->tap("krediGroup");
    ASSERT_TRUE(app->waitForScene("krediSayfa"));
    app->tap("geriBtn");
    ASSERT_TRUE(app->waitForScene("homePage"));
    const auto sent = app->requests("user/setpushtoken");
    // One registration for each entry: the start of the app and the return from krediSayfa.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].body, "pushUserID=&pushToken=");
    EXPECT_EQ(sent[1].formValue("pushUserID"), "player-1");
    EXPECT_EQ(sent[1].formValue("pushToken"), "push-xyz");
    EXPECT_FALSE(globalVars().seciliDersText.has_value());
    EXPECT_FALSE(globalVars().aciklama.has_value());
}

TEST(HomePage, QuestionPushOpensTheDetailAndAFailureRetriesOnTheNextVisit)
{
    auto app = startHome("3");
    const nlohmann::json question = {{"questionID", "77"},
                                     {"file", "http://x/question/77.jpg"},
                                     {"content", "soru notu"},
                                     {"createdDateAgo", "2 saat önce"},
                                     {"status", "answered"},
                                     {"answer", {{"answerID", "5"}, {"fileType", "image"}}},
                                     {"category", {{"name", "Kesirler"}, {"catID", "3"}}},
                                     {"lecture", {{"lectureName", "Matematik"}, {"colors", "1,2,3"}}},
                                     {"studentData", {{"name", "Ayşe"}}}};
    // The failed load, with an empty body. The push data has to survive it, because the next visit
    // reads it again.
    app->service().answer("question/get/77", [](const RecordedRequest&) {
        return CannedAnswer{200, "", "application/json", true};
    });
    // The identifier is a number here and a string in the question record; both lead to
    // question/get/77.
    globals().pushNotificationData = {{"gotoPage", "question"}, {"questionID", 77}};

    app->tap("krediGroup"); // any departure and return builds the home again
    ASSERT_TRUE(app->waitForScene("krediSayfa"));
    app->tap("geriBtn");
    ASSERT_TRUE(app->waitForScene("homePage"));
    app->advance(200);
    EXPECT_EQ(app->scene(), "homePage");
    // A failed load must not leave the activity indicator running, nor lead away from the home.
    EXPECT_FALSE(app->state()["activity"].get<bool>());
    EXPECT_EQ(globals().pushNotificationData["gotoPage"], "question");

    app->service().clear("question/get/77");
    app->service().answer("question/get/77", nlohmann::json{{"status", 1}, {"data", question}});
    app->tap("krediGroup");
    ASSERT_TRUE(app->waitForScene("krediSayfa"));
    app->tap("geriBtn");
    // Nothing is tapped on the home this time: arriving there with push data is enough to go on to
    // the detail.
    ASSERT_TRUE(app->waitForScene("soruDetaySayfa", 3000));
    EXPECT_EQ(app->requests("question/get/77").size(), 2u);
    // Emptied only after the question was loaded; otherwise every later visit to the home would
    // open it again.
    EXPECT_EQ(globals().pushNotificationData, nlohmann::json::object());
    EXPECT_EQ(globalVars().sayfaTipi, "answered");
    const auto* detail = dynamic_cast<SoruDetaySayfa*>(app->platform().screens->current());
    ASSERT_NE(detail, nullptr);
    // The detail gets the record with one change: studentData is taken out and its name is put
    // beside the other fields as studentName.
    nlohmann::json expected = question;
    expected.erase("studentData");
    expected["studentName"] = "Ayşe";
    EXPECT_EQ(detail->openedWith(), expected);
    // The detail's back button leads to the answered list.
    app->tap("geriBtn");
    EXPECT_TRUE(app->waitForScene("sorularimList"));
}

} // namespace
} // namespace kv::test
