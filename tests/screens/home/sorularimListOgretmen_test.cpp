// The teacher's pool and answered list in the real app: page bodies, the status check and its rows,
// pull to reload, the departures and the return with sahneReset.
#include "app/globals.h"
#include "platform/widget/scrollView.h"
#include "screens/home/sorularimListOgretmen.h"
#include "tests/screens/home/homeFixture.h"
#include "tests/support/releaseChecks.h"
#include "ui/pagedList.h"

#include <filesystem>
#include <fstream>

namespace kv::test {
namespace {

// One question as the service lists it, with its identifier as a string. The answer part exists
// only for the status "answered"; an empty answerFile there means that the answer has no file yet.
nlohmann::json question(int id, const std::string& status = "waiting", const std::string& answerFile = "x")
{
    nlohmann::json q = {{"questionID", std::to_string(id)},
                        {"status", status},
                        {"statusText", status == "solving" ? "Cevaplanıyor" : "Cevap Bekliyor"},
                        {"createdDateAgo", "3 dakika önce"},
                        {"content", ""},
                        {"file", "http://127.0.0.1:1/files/question/q" + std::to_string(id) + ".jpg"},
                        {"fileSmall", "http://127.0.0.1:1/files/question/q" + std::to_string(id) + "_small.jpg"},
                        {"classLectureID", "16"},
                        {"lecture", {{"lectureName", "Matematik"}, {"colors", "40,183,175"}}},
                        {"studentData", {{"name", "Elif Yıldız"}}},
                        {"category", {{"catID", "0"}}}};
    if (status == "answered")
        q["answer"] = {
            {"answerID", "4"}, {"file", answerFile}, {"answeredDateAgo", "1 gün önce"}, {"fileType", "image"}};
    return q;
}

// Starts the app as a teacher and opens one of the two lists. The scripted answers read the
// fixture's fields when a request comes in, so firstId, rowStatus and rowAnswerFile are set before
// start(), while checkAnswer may change at any time. A test may call start() again after
// app.reset().
class TeacherList : public ::testing::Test {
protected:
    // total: how many questions the list holds; pages of 20 are cut from them.
    void start(const std::string& sayfaTipi, int total = 3)
    {
        // The two lectures are joined as 16,17 in the address of the topic list and in the page
        // bodies that filter by topic.
        app = startHome("2", [](nlohmann::json& meta) {
            meta["classLecture"] = {{{"classLectureID", "16"}}, {{"classLectureID", "17"}}};
        });
        auto& s = app->service();
        s.answer("question/my/list", [this, total](const RecordedRequest& r) {
            // With a total of 30, a start of 0 gives rows 0 to 19, 20 gives rows 20 to 29 and 40
            // gives none. The full total goes out with every page, as a string.
            const int first = std::stoi(r.formValue("start").value_or("0"));
            nlohmann::json rows = nlohmann::json::array();
            for (int i = first; i < std::min(total, first + 20); ++i)
                rows.push_back(question(firstId + i, rowStatus, rowAnswerFile));
            return CannedAnswer{
                200, nlohmann::json{{"status", 1}, {"data", rows}, {"recordsFiltered", std::to_string(total)}}.dump()};
        });
        s.answer("question/my/answered/class/lecture/16,17/category/list",
                 nlohmann::json::parse(R"([{"name":"Sayılar","catID":"52"},{"name":"Denklemler","catID":"53"}])"));
        // Looks up checkAnswer anew for each request, which is why checkSays works after start().
        s.answer("question/list/check", [this](const RecordedRequest&) {
            return CannedAnswer{200, checkAnswer.dump()};
        });
        globalVars().sayfaTipi = sayfaTipi;
        // The pool is reached through the question card, any other value through the answer card.
        app->tap(sayfaTipi == "poll" ? "soruSayisiGroup" : "cevapSayisiGroup");
        ASSERT_TRUE(app->waitForScene("sorularimListOgretmen"));
        app->advance(100);
    }

    SorularimListOgretmen& screen()
    {
        // Uses find and not the current screen, so it does not need the list to be in front. The
        // list must exist, as the result is dereferenced without a test.
        return *dynamic_cast<SorularimListOgretmen*>(app->platform().screens->find("sorularimListOgretmen"));
    }

    // Page requests from the top of the list (a short list also asks for its second page, which is empty).
    std::vector<RecordedRequest> firstPages()
    {
        std::vector<RecordedRequest> out;
        for (const auto& r : app->requests("question/my/list"))
            if (r.formValue("start") == "0")
                out.push_back(r);
        return out;
    }

    // The identifiers in the order of the rows, taken from the comma-separated list that the
    // screen keeps for its status check.
    std::vector<std::string> listedIds() { return split(screen().checkedQuestions()); }

    static std::vector<std::string> split(const std::string& s)
    {
        // "5,6,7" gives three pieces and an empty string gives none, so an empty list compares
        // equal to an empty vector.
        std::vector<std::string> out;
        std::stringstream in(s);
        for (std::string piece; std::getline(in, piece, ',');)
            out.push_back(piece);
        return out;
    }

    double rowY(int id) { return app->find("soru-" + std::to_string(id))["bounds"][1].get<double>(); }

    std::string lightOf(int id)
    {
        // A light that does not exist and one that is hidden both give an empty string.
        auto* light = dynamic_cast<ImageObject*>(app->platform().stage->findById("durumIsik-" + std::to_string(id)));
        return light && light->isVisible() ? light->path() : "";
    }

    // Keeps the order given and allows an identifier twice. The added " metni" tells a text set by
    // a check from the one the row was loaded with.
    void checkSays(std::vector<std::pair<int, std::string>> statuses)
    {
        nlohmann::json data = nlohmann::json::array();
        for (const auto& [id, status] : statuses)
            data.push_back({{"questionID", std::to_string(id)}, {"status", status}, {"statusText", status + " metni"}});
        checkAnswer = {{"status", 1}, {"data", data}, {"recordsFiltered", std::to_string(data.size())}};
    }

    std::unique_ptr<AppHarness> app;
    // Rows are numbered upwards from here: a list of three holds 5, 6 and 7.
    int firstId = 5;
    std::string rowStatus = "waiting";
    std::string rowAnswerFile = "x";
    nlohmann::json checkAnswer = {{"status", 1}, {"data", nlohmann::json::array()}, {"recordsFiltered", "3"}};
};

TEST_F(TeacherList, PageBodiesOfThePoolAndTheAnsweredList)
{
    start("poll");
    auto pages = app->requests("question/my/list");
    ASSERT_GE(pages.size(), 1u);
    // The pool sends no lecture or topic. The answered list below sends both, as 0 while nothing
    // has been chosen.
    EXPECT_EQ(pages[0].body, "start=0&length=20&dataRequest=poll");
    // Assigning to app in start() would build the new app while the old one is still alive, so the
    // old one is dropped first.
    app.reset();
    rowStatus = "answered";
    start("solved");
    pages = app->requests("question/my/list");
    ASSERT_GE(pages.size(), 1u);
    EXPECT_EQ(pages[0].body, "start=0&length=20&classLectureID=0&catID=0&dataRequest=solved");
    EXPECT_EQ(app->requests("question/my/answered/class/lecture/16,17/category/list").size(), 1u);
}

TEST_F(TeacherList, TheStatusCheckNamesTheListedRowsInOrderEveryThreeSeconds)
{
    firstId = 5;
    start("poll");
    // Identifiers 5, 6, 7 here; any three listed rows give the same shape.
    app->advance(SorularimListOgretmen::kCheckMs);
    auto checks = app->requests("question/list/check");
    ASSERT_EQ(checks.size(), 1u);
    // The raw body shows the commas encoded as %2C; formValue gives them back decoded.
    EXPECT_EQ(checks[0].body, "questions=5%2C6%2C7");
    EXPECT_EQ(checks[0].formValue("questions"), "5,6,7");
    // One more period gives exactly one more check, so the checks repeat and do not pile up.
    app->advance(SorularimListOgretmen::kCheckMs);
    EXPECT_EQ(app->requests("question/list/check").size(), 2u);
}

TEST_F(TeacherList, ClosedQuestionsFadeOutAndTheRowsBelowMoveUp)
{
    start("poll", 4); // 5, 6, 7, 8
    // Taken before the check, because row 7 must later stand exactly where row 6 stood.
    const double top = rowY(5), second = rowY(6);
    // 6 and 8 are closed and must go, 99 is not on the list and must be ignored, and 5 is named
    // twice. Rows 5 and 7 remain.
    checkSays({{6, "answered"}, {8, "deleted"}, {99, "answered"}, {5, "waiting"}, {5, "solving"}});
    // The wait covers the check, then the fading, then the moving up, with 100 ms to spare.
    // Positions read earlier would belong to rows still in motion.
    app->advance(SorularimListOgretmen::kCheckMs + SorularimListOgretmen::kFadeOutMs +
                 SorularimListOgretmen::kMoveUpMs + 100);
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"5", "7"}));
    EXPECT_DOUBLE_EQ(rowY(5), top);
    EXPECT_DOUBLE_EQ(rowY(7), second) << "the row below moved up into the freed place";
    EXPECT_EQ(app->find("durum-5")["text"], "solving metni") << "the later element for a row wins";
    EXPECT_EQ(lightOf(5), "images/statusTuruncu.png");
    EXPECT_EQ(lightOf(7), "images/statusYesil.png") << "rows the check does not name stay as they were";
}

TEST_F(TeacherList, StatusLightsFollowTheStatus)
{
    struct Case {
        std::string status, light;
    } cases[] = {{"waiting", "images/statusYesil.png"}, {"solving", "images/statusTuruncu.png"}, {"declined", ""}};
    // Covers the light a row is given when it is loaded; "declined" stands for a status that has
    // none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        rowStatus = c.status;
        start("poll", 1);
        EXPECT_EQ(lightOf(5), c.light);
        app.reset();
    }
    rowStatus = "waiting";
    start("poll", 2);
    // Now the light changes through a check. Row 6 is named and turns, row 5 is not named and
    // keeps its light.
    checkSays({{6, "solving"}});
    app->advance(SorularimListOgretmen::kCheckMs + 100);
    EXPECT_EQ(lightOf(6), "images/statusTuruncu.png");
    EXPECT_EQ(lightOf(5), "images/statusYesil.png");
}

TEST_F(TeacherList, APoolOfThirtyLoadsItsSecondPageAfterTheFirstCheck)
{
    start("poll", 30);
    // Names only one of the loaded rows. The others must stay, and the paging must go on from row
    // 20 as if no check had come.
    checkSays({{5, "waiting"}});
    app->advance(SorularimListOgretmen::kCheckMs + 100);
    // Drags upwards much further than the rows can scroll, so the end of the list is reached and
    // the next page is asked for.
    app->driver({{"cmd", "drag"}, {"id", "soruListesi"}, {"dx", 0}, {"dy", -3000}, {"ms", 300}, {"steps", 10}});
    app->advance(1000);
    const auto pages = app->requests("question/my/list");
    // 20 + 10 rows make up the total of 30, so a third page must not be requested.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].formValue("start"), "20");
    EXPECT_EQ(listedIds().size(), 30u);
}

TEST_F(TeacherList, PullingDownMoreThan150UnitsReloads)
{
    // The limit itself does not count: 150 units leave the list alone, 151 reload it.
    for (const double pull : {150.0, 151.0}) {
        SCOPED_TRACE(pull);
        start("poll");
        // Forgets the page loaded on opening, so that firstPages() below counts only a reload.
        app->service().clearRequests();
        // Below the three rows, on the list itself: the whole drag is the list's.
        const auto b = app->find("soruListesi")["bounds"];
        const double x = b[0].get<double>() + 100, y = b[1].get<double>() + b[3].get<double>() - 300;
        // Past its top the content follows the finger at half its pace.
        const double finger = 2 * pull;
        app->driver({{"cmd", "touch"}, {"phase", "began"}, {"x", x}, {"y", y}});
        // Ten steps of 20 ms each. For a pull of 150 the finger travels 300 units, 30 at a time,
        // and the content ends at 150.
        for (int i = 1; i <= 10; ++i) {
            app->driver({{"cmd", "touch"}, {"phase", "moved"}, {"x", x}, {"y", y + finger * i / 10}});
            app->advance(20);
        }
        // Confirms the distance reached before the finger lifts; without it the two cases would
        // not prove where the limit lies.
        EXPECT_NEAR(screen().list().scrollView().contentOffset(), pull, 0.01);
        app->driver({{"cmd", "touch"}, {"phase", "ended"}, {"x", x}, {"y", y + finger}});
        app->advance(300);
        EXPECT_EQ(firstPages().size(), pull > 150 ? 1u : 0u);
        app.reset();
    }
}

TEST_F(TeacherList, AnAnsweredRowWithoutItsFileYetStaysOnTheList)
{
    rowStatus = "answered";
    // The row counts as answered but names no file, which is the state that must hold the teacher
    // back.
    rowAnswerFile = "";
    start("solved", 1);
    app->tap("soru-5");
    ASSERT_EQ(app->alerts().size(), 1u);
    EXPECT_EQ(app->alerts()[0]["title"], "Uyarı!");
    EXPECT_EQ(app->alerts()[0]["message"], "Sorunun cevabı hazırlanıyor lütfen daha sonra tekrar deneyin");
    // Gives a departure that began together with the alert time to show.
    app->advance(500);
    EXPECT_EQ(app->scene(), "sorularimListOgretmen");
}

TEST_F(TeacherList, APoolRowOpensTheAnsweringScreenAndTheListWaitsBehindIt)
{
    start("poll", 2);
    app->tap("soru-6");
    ASSERT_TRUE(app->waitForScene("soruCevaplaSayfa"));
    // The list is kept while the answering screen is in front, so that going back finds the same
    // screen.
    EXPECT_NE(app->platform().screens->find("sorularimListOgretmen"), nullptr);
    // The row reaches the answering screen through this shared global, with the name inside
    // studentData handed over as studentName.
    EXPECT_EQ(globalVars().soruCevaplaSayfaParametreleri["questionID"], "6");
    EXPECT_EQ(globalVars().soruCevaplaSayfaParametreleri["studentName"], "Elif Yıldız");
    const auto checks = app->requests("question/list/check").size();
    app->advance(SorularimListOgretmen::kCheckMs * 3);
    EXPECT_EQ(app->requests("question/list/check").size(), checks) << "no check while another screen is shown";
    app->tap("geriBtn");
    ASSERT_TRUE(app->waitForScene("sorularimListOgretmen"));
    // One period and 100 ms hold exactly one check, so the return must start a single timer and
    // not a second one beside the old.
    app->advance(SorularimListOgretmen::kCheckMs + 100);
    EXPECT_EQ(app->requests("question/list/check").size(), checks + 1) << "the checks start again";
}

TEST_F(TeacherList, BackFromAnAnswerReloadsThePoolOrTurnsToTheAnsweredList)
{
    start("poll", 2);
    app->tap("soru-5");
    ASSERT_TRUE(app->waitForScene("soruCevaplaSayfa"));
    app->service().clearRequests();
    // sahneReset false keeps the list on the pool and loads it again from the top.
    app->platform().screens->gotoScreen("sorularimListOgretmen", {Effect::SlideFromLeft, 400, {{"sahneReset", false}}});
    app->advance(500);
    auto pages = firstPages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].body, "start=0&length=20&dataRequest=poll");

    app->tap("soru-5");
    ASSERT_TRUE(app->waitForScene("soruCevaplaSayfa"));
    app->service().clearRequests();
    // With sahneReset true the same return turns the list to the answered questions and stores
    // "solved" in sayfaTipi.
    app->platform().screens->gotoScreen("sorularimListOgretmen", {Effect::SlideFromLeft, 400, {{"sahneReset", true}}});
    app->advance(500);
    pages = firstPages();
    ASSERT_EQ(pages.size(), 1u);
    // No topic was ever chosen here, so both filters go out empty, unlike the 0 sent when the
    // answered list is opened from the home.
    EXPECT_EQ(pages[0].body, "start=0&length=20&classLectureID=&catID=&dataRequest=solved");
    EXPECT_EQ(globalVars().sayfaTipi, "solved");
}

TEST_F(TeacherList, ATopicChoiceIsRememberedForTheReturnToTheAnsweredList)
{
    rowStatus = "answered";
    start("solved", 2);
    app->tap("konuSecBtn");
    app->advance(400);
    // This item is Denklemler, the second of the two scripted topics, as catID=53 in the request
    // shows.
    app->tap("pickerItem-3");
    app->advance(600);
    auto pages = firstPages();
    // One page load for the opening and one for the choice.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].body, "start=0&length=20&classLectureID=16%2C17&catID=53&dataRequest=solved");
    app->tap("soru-5");
    ASSERT_TRUE(app->waitForScene("soruDetaySayfa"));
    app->service().clearRequests();
    // The same return as in the test above, but with a topic chosen before it, so the request must
    // carry that choice and not empty filters.
    app->platform().screens->gotoScreen("sorularimListOgretmen", {Effect::SlideFromLeft, 400, {{"sahneReset", true}}});
    app->advance(500);
    pages = firstPages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].body, "start=0&length=20&classLectureID=16%2C17&catID=53&dataRequest=solved");
}

TEST_F(TeacherList, TheTopicBoxOpensItsPickerOnlyWhenReleasedOverIt)
{
    rowStatus = "answered";
    start("solved", 2);
    // The helper makes the touches; the lambda only tells it whether the box has acted, which
    // shows as an overlay.
    expectActsOnlyWhenReleasedOverIt(*app, "konuSecBtn", [&] { return !app->state()["overlay"].is_null(); });
    EXPECT_EQ(app->state()["overlay"], "pickerDialog.pickerDialog");
}

TEST_F(TeacherList, TheTopicBoxDoesNothingBeforeTheTopicsArrive)
{
    rowStatus = "answered";
    start("solved", 1);
    // start() has already scripted usable topics, so the list is left and opened a second time
    // with this answer in their place.
    app->service().answerText("question/my/answered/class/lecture/16,17/category/list", "404");
    app->tap("geriBtn");
    ASSERT_TRUE(app->waitForScene("homePageOgretmen"));
    globalVars().sayfaTipi = "solved";
    app->tap("cevapSayisiGroup");
    ASSERT_TRUE(app->waitForScene("sorularimListOgretmen"));
    app->tap("konuSecBtn");
    app->advance(400);
    // Without topics the tap gives neither a picker nor an alert.
    EXPECT_TRUE(app->state()["overlay"].is_null());
    EXPECT_TRUE(app->alerts().empty());
}

TEST_F(TeacherList, AFailedOr404CheckStopsTheChecksUntilThePoolAppearsAgain)
{
    start("poll");
    checkAnswer = nlohmann::json("404");
    app->service().answerText("question/list/check", "404");
    // Three periods pass but only one request is made: the first 404 ends the checks.
    app->advance(SorularimListOgretmen::kCheckMs * 3 + 100);
    EXPECT_EQ(app->requests("question/list/check").size(), 1u);

    // A usable answer again, so that the next failure can come only from the connection.
    app->service().answer("question/list/check", nlohmann::json{{"status", 1}, {"data", nlohmann::json::array()}});
    app->service().setReachable(false);
    app->tap("soru-5");
    ASSERT_TRUE(app->waitForScene("soruCevaplaSayfa"));
    app->service().setReachable(true);
    app->tap("geriBtn");
    ASSERT_TRUE(app->waitForScene("sorularimListOgretmen"));
    // The connection is cut only after the list is back, so that the check is what fails.
    app->service().setReachable(false);
    app->advance(SorularimListOgretmen::kCheckMs + 100);
    ASSERT_EQ(app->alerts().size(), 1u);
    EXPECT_EQ(app->alerts()[0]["title"], "İnternet Hatası!");
    app->pressAlert("Tamam");
    app->service().setReachable(true);
    // With the connection restored the count must stay the same over three periods: the checks do
    // not resume by themselves, only when the pool appears again.
    const auto before = app->requests("question/list/check").size();
    app->advance(SorularimListOgretmen::kCheckMs * 3);
    EXPECT_EQ(app->requests("question/list/check").size(), before);
}

TEST_F(TeacherList, MalformedCheckAnswersChangeNothing)
{
    start("poll", 3);
    // Takes each file of the JSONTestSuite parsing set as the body of a check. Whatever a file
    // holds, none names a listed question, so the three rows and their lights must stay.
    for (const auto& entry : std::filesystem::directory_iterator(KV_TEST_DATA_DIR "/jsontestsuite/test_parsing")) {
        // Read as binary so that the bytes reach the app unchanged, including invalid UTF-8 and
        // line ends.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string body((std::istreambuf_iterator<char>(in)), {});
        // The body is captured by value because the service keeps this function beyond the current
        // round of the loop.
        app->service().answer("question/list/check", [body](const RecordedRequest&) {
            return CannedAnswer{200, body};
        });
        app->advance(SorularimListOgretmen::kCheckMs + 50);
        EXPECT_EQ(listedIds().size(), 3u) << entry.path().filename();
        EXPECT_EQ(lightOf(5), "images/statusYesil.png");
        // A malformed answer ends the checks; seeing the pool again starts them.
        app->platform().screens->gotoScreen("sorularimListOgretmen");
        app->advance(50);
    }
    EXPECT_EQ(app->scene(), "sorularimListOgretmen");
}

TEST_F(TeacherList, HidingEmptiesThePushData)
{
    start("poll");
    // Set while the pool is already on screen, so that only its hiding can be what empties it.
    globals().pushNotificationData = {{"gotoPage", "teacherPoll"}, {"questionID", "5"}};
    app->service().answer("user/notification/list", nlohmann::json{{"data", nlohmann::json::array()}});
    app->platform().screens->gotoScreen("bildirimlerSayfa");
    ASSERT_TRUE(app->waitForScene("bildirimlerSayfa"));
    EXPECT_TRUE(globals().pushNotificationData.empty());
    // The list is removed here, whereas it stays behind the answering screen.
    EXPECT_EQ(app->platform().screens->find("sorularimListOgretmen"), nullptr) << "left for good";
}

} // namespace
} // namespace kv::test
