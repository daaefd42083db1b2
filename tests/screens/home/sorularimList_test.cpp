// The student's question lists in the real app on the headless backend, against a scripted service that
// pages a list of generated questions: paging, the two filters, the empty message, thumbnails, the trip
// to the detail screen and answers of the wrong shape.
#include "app/globals.h"
#include "app/imageDownload.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/widget/scrollView.h"
#include "screens/home/sorularimList.h"
#include "tests/screens/home/homeFixture.h"
#include "tests/support/testPhotos.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kv::test {
namespace {

// Drives the student's question list screen through taps, drags and scripted answers, then checks
// the rows shown, the requests sent and the alerts raised. The fixture's start() fills one list of
// generated questions, installs a handler that filters and pages it as the form fields ask, sets
// the list kind in the globals and only then opens the screen. The helpers find rows by the id
// "soru-N", so a test compares what is on the stage with the same generated records. Tests that
// need unusual pictures or answers start the app themselves or replace the handler and open the
// screen again.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A question record as the service sends it; answered ones carry their answer and topic.
nlohmann::json question(int id, const std::string& status, const std::string& lecture, int topic,
                        const std::string& thumbUrl)
{
    // Ids and counts go out as strings, and category starts as an empty object, so a waiting
    // question has no topic name or catID for the screen to read.
    nlohmann::json q = {
        {"questionID", std::to_string(id)},
        {"status", status},
        {"content", "soru " + std::to_string(id)},
        {"createdDateAgo", std::to_string(id) + " dakika önce"},
        {"file", thumbUrl},
        {"fileSmall", thumbUrl},
        {"classLectureID", lecture},
        {"lecture", {{"lectureName", lecture == "16" ? "Matematik" : "Fen Bilimleri"}, {"colors", "40,183,175"}}},
        {"studentData", {{"name", "Elif Yıldız"}}},
        {"category", nlohmann::json::object()}};
    if (status == "answered") {
        q["category"] = {{"name", "Konu " + std::to_string(topic)}, {"catID", std::to_string(topic)}};
        q["answer"] = {{"answeredDateAgo", "2 saat önce"}, {"file", "http://x/answer/a.jpg"}};
    }
    return q;
}

// Holds the running app and the generated questions that the scripted service and the checks both
// read, so expected rows come from the same data as the shown ones.
class QuestionList : public testing::Test {
protected:
    // count questions of one kind; lecture 16 has the even ids, 17 the odd; topic = id % 3 + 1.
    void start(const std::string& kind, int count)
    {
        // The scripted answers have to be in place before openScreen below, because the screen
        // asks for its first page as it opens.
        app = startHome("3");
        app->service().answer(
            "question/my/answered/class/lecture/list",
            nlohmann::json::parse(
                R"([{"lectureName":"Matematik","classLectureID":"16"},{"lectureName":"Fen Bilimleri","classLectureID":"17"}])"));
        app->service().answer(
            "question/my/answered/class/lecture/16/category/list",
            nlohmann::json::parse(R"([{"name":"Konu 1","catID":"1"},{"name":"Konu 2","catID":"2"}])"));
        // Lecture 17 answers with the bare text 404 instead of an array, which gives the tests a
        // lecture without topics.
        app->service().answerText("question/my/answered/class/lecture/17/category/list", "404");
        writeJpeg((app->tempDir().parent_path() / "thumb.jpg").string(), 240, 180);
        thumb = fileBytes((app->tempDir().parent_path() / "thumb.jpg").string());
        const std::string files = app->service().filesUrl();
        // In the waiting list odd ids are "waiting" and even ones "solving", so both states
        // appear. Question 4, for example, has lecture 16 and topic 4 % 3 + 1 = 2.
        for (int id = 1; id <= count; ++id)
            all.push_back(question(id, kind == "waiting" ? (id % 2 ? "waiting" : "solving") : "answered",
                                   id % 2 ? "17" : "16", id % 3 + 1,
                                   files + "question/2026/t" + std::to_string(id) + ".jpg"));
        for (int id = 1; id <= count; ++id)
            app->service().answerFile("question/2026/t" + std::to_string(id) + ".jpg", thumb);
        // Stands in for the service's filtering and paging. The filters count matches first and
        // the page is cut from that count, so start=20 over 25 matches returns the last five rows
        // while recordsFiltered stays "25". A filter value of "0", or a missing field, means no
        // filter.
        app->service().answer("question/my/list", [this](const RecordedRequest& r) {
            const int from = std::stoi(r.formValue("start").value_or("0"));
            const std::string lecture = r.formValue("classLectureID").value_or("0");
            const std::string topic = r.formValue("catID").value_or("0");
            nlohmann::json rows = nlohmann::json::array();
            int matching = 0;
            for (const auto& q : all) {
                if (lecture != "0" && q["classLectureID"] != lecture)
                    continue;
                if (topic != "0" && q["category"].value("catID", "") != topic)
                    continue;
                if (matching >= from && matching < from + 20)
                    rows.push_back(q);
                // Counts matches outside the page as well, since recordsFiltered reports the whole
                // filtered total.
                ++matching;
            }
            return CannedAnswer{
                200,
                nlohmann::json{{"status", 1}, {"data", rows}, {"recordsFiltered", std::to_string(matching)}}.dump()};
        });
        // The screen takes its kind from this global, so it must be set before the screen opens.
        globalVars().sayfaTipi = kind;
        // A failed assertion here leaves only start(), not the calling test, whose later checks
        // then run without the screen.
        ASSERT_TRUE(app->openScreen(SorularimList::kName));
        app->advance(100);
    }

    // The start field of each list request in the order sent. A request without the field shows as
    // "?", which keeps it visible in a comparison.
    std::vector<std::string> starts()
    {
        std::vector<std::string> out;
        for (const auto& r : app->requests("question/my/list"))
            out.push_back(r.formValue("start").value_or("?"));
        return out;
    }

    // Scrolls the list to its end as a finger would, a few times, letting the momentum settle.
    void scrollToEnd()
    {
        for (int i = 0; i < 6; ++i) {
            // Dragging 800 upwards in 200 ms leaves momentum. The 1.5 seconds after it let the
            // list settle and the answer to a page request arrive before the next drag.
            app->driver({{"cmd", "drag"}, {"x", 360}, {"y", 1100}, {"dx", 0}, {"dy", -800}, {"ms", 200}, {"steps", 8}});
            app->advance(1500);
        }
    }

    const Group* row(int id)
    {
        // Gives null both when no such row exists and when the object found is not a Group, so
        // callers test the pointer before using it.
        return dynamic_cast<const Group*>(app->platform().stage->findById("soru-" + std::to_string(id)));
    }
    int rowCount()
    {
        int n = 0;
        // Looks up every generated question and adds 1 for each one on the stage. A row with an id
        // outside the generated list would not be counted.
        for (const auto& q : all)
            n += row(std::stoi(q["questionID"].get<std::string>())) != nullptr;
        return n;
    }
    bool hasThumbnail(int id) { return row(id) && row(id)->findById("soruResim"); }
    std::string rowText(int id, const std::string& part)
    {
        // A missing row or part gives an empty string, so a comparison with real text fails
        // instead of reading through a null pointer.
        const auto* t = row(id) ? dynamic_cast<const TextObject*>(row(id)->findById(part)) : nullptr;
        return t ? t->text() : "";
    }

    // Entries count from 1, and these pickers hold one entry ahead of the service's own: entry 2
    // of the lecture box is the first lecture sent, and entry 3 of the topic box is the second
    // topic. The waits let the picker open before the tap and close after it.
    void choose(const std::string& box, int entry)
    {
        app->tap(box);
        app->advance(400);
        app->tap("pickerItem-" + std::to_string(entry));
        app->advance(900);
    }

    std::unique_ptr<AppHarness> app;
    // Filled by start() and read by the list handler at the time of each request. It stays empty
    // in tests that start the app themselves, where rowCount() would give 0.
    std::vector<nlohmann::json> all;
    // The bytes of one 240 by 180 JPEG, served under every generated question's own address.
    std::string thumb;
};

TEST_F(QuestionList, PagesOfTwentyUntilAnEmptyPage)
{
    start("answered", 25);
    EXPECT_EQ(app->analyticsScreens().back(), "/cevaplanmisSorular");
    EXPECT_EQ(starts(), (std::vector<std::string>{"0"}));
    const auto first = app->requests("question/my/list").at(0);
    std::vector<std::string> keys;
    for (const auto& [k, v] : first.form)
        keys.push_back(k);
    // Compares the names in the order they were sent, so a reordered form fails as well as a
    // missing field.
    EXPECT_EQ(keys, (std::vector<std::string>{"start", "length", "classLectureID", "catID", "dataRequest"}));
    EXPECT_EQ(first.formValue("length"), "20");
    EXPECT_EQ(first.formValue("dataRequest"), "answered");
    EXPECT_EQ(rowCount(), 20);

    scrollToEnd();
    // The page at 20 holds only five rows, yet the list still asks at 40. It is the empty answer
    // to that request, not the short page, that stops the paging, and the second scroll below
    // proves it by adding no request.
    EXPECT_EQ(starts(), (std::vector<std::string>{"0", "20", "40"}));
    EXPECT_EQ(rowCount(), 25);
    scrollToEnd();
    EXPECT_EQ(starts().size(), 3u) << "the empty page ended the paging";
    EXPECT_FALSE(app->isShown("bosListeMesaji"));
}

TEST_F(QuestionList, LectureThenTopicNarrowTheListFromItsStart)
{
    start("answered", 25);
    // The twelve even ids up to 25 belong to lecture 16.
    choose("dersSecBtn", 2); // Matematik, lecture 16
    EXPECT_EQ(app->text("dersSecText"), "Matematik");
    EXPECT_EQ(app->requests("question/my/answered/class/lecture/16/category/list").size(), 1u);
    // Choosing a lecture leaves the topic box on its entry for every topic, which matches the
    // catID of "0" checked below.
    EXPECT_EQ(app->text("konuSecText"), "Tüm Konular");
    choose("konuSecBtn", 3); // Konu 2
    EXPECT_EQ(app->text("konuSecText"), "Konu 2");

    // A short listing also asks for its next page at once; the listings' first pages are these.
    std::vector<RecordedRequest> requests;
    for (const auto& r : app->requests("question/my/list"))
        if (r.formValue("start") == "0")
            requests.push_back(r);
    // One listing from opening the screen, one from the lecture and one from the topic, in that
    // order.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].formValue("classLectureID"), "16");
    EXPECT_EQ(requests[1].formValue("catID"), "0");
    EXPECT_EQ(requests[1].formValue("start"), "0");
    EXPECT_EQ(requests[2].formValue("classLectureID"), "16");
    EXPECT_EQ(requests[2].formValue("catID"), "2");
    EXPECT_EQ(requests[2].formValue("start"), "0");
    for (const auto& q : all) {
        const int id = std::stoi(q["questionID"].get<std::string>());
        // Of the even ids, those with id % 3 equal to 1 have topic 2, so exactly 4, 10, 16 and 22
        // may be on the stage. The comparison also fails if a row of the earlier listing is left
        // behind.
        EXPECT_EQ(row(id) != nullptr, q["classLectureID"] == "16" && id % 3 + 1 == 2) << id;
    }
    EXPECT_EQ(rowText(4, "soruKonu"), "Konu 2");
    // An answered row shows the age of its answer, not the "4 dakika önce" of the question.
    EXPECT_EQ(rowText(4, "soruZaman"), "2 saat önce");
}

TEST_F(QuestionList, BoxesExplainWhyThereIsNothingToChoose)
{
    start("answered", 3);
    // No lecture is chosen yet, so the topic box has to explain itself rather than open a picker.
    app->tap("konuSecBtn");
    EXPECT_EQ(app->topAlert().value("message", ""), "Önce ders seçmeniz gerekmektedir.");
    app->pressAlert("Tamam");
    choose("dersSecBtn", 3); // Fen Bilimleri: the service has no topic for it
    app->tap("konuSecBtn");
    EXPECT_EQ(app->topAlert().value("title", ""), "Uyarı");
    EXPECT_EQ(app->topAlert().value("message", ""), "Gösterilecek konu bulunamadı.");
}

TEST_F(QuestionList, AStudentWithoutAnsweredQuestionsSeesTheEmptyMessageAndNoLecture)
{
    start("answered", 0);
    app->service().answerText("question/my/answered/class/lecture/list", "404");
    // start() has already opened the screen with two lectures, so it is opened again to ask for
    // the lecture list under the new answer.
    ASSERT_TRUE(app->openScreen(SorularimList::kName));
    app->advance(100);
    EXPECT_TRUE(app->isShown("bosListeMesaji"));
    EXPECT_EQ(app->text("bosListeMesaji"), "Görüntülenecek içerik bulunamadı.");
    app->tap("dersSecBtn");
    EXPECT_EQ(app->topAlert().value("title", ""), "Hata");
    EXPECT_EQ(app->topAlert().value("message", ""), "Gösterilecek Ders Bulunamadı.");
}

TEST_F(QuestionList, ChoosingALectureHidesTheEmptyMessageBeforeTheNewRequest)
{
    start("answered", 4);
    // Replaces the handler from start(). In here all is a flag for the unfiltered listing, not the
    // fixture's list of questions. Without a lecture the total is "0", which brings up the empty
    // message. With one it is "3".
    app->service().answer("question/my/list", [](const RecordedRequest& r) {
        const bool all = r.formValue("classLectureID") == "0";
        return CannedAnswer{
            200, nlohmann::json{{"status", 1}, {"data", nlohmann::json::array()}, {"recordsFiltered", all ? "0" : "3"}}
                     .dump()};
    });
    ASSERT_TRUE(app->openScreen(SorularimList::kName));
    app->advance(100);
    EXPECT_TRUE(app->isShown("bosListeMesaji"));
    app->service().setReachable(false); // the new listing's answer never comes
    // Marks where the console stood, so the check below sees only lines from the failed listing.
    const std::size_t linesBefore = app->consoleLines().size();
    choose("dersSecBtn", 2);
    // With the service away no answer can have hidden the message, so it must have gone when the
    // lecture was chosen.
    EXPECT_FALSE(app->isShown("bosListeMesaji"));
    // Choosing a lecture also concerns its topic list, so the lines are narrowed to the listing's
    // own address before they are counted.
    EXPECT_EQ(app->consoleLinesAbout({"question/my/list"}, linesBefore),
              std::vector<std::string>{"question/my/list: ağ hatası"})
        << "one line for one failure";
}

TEST_F(QuestionList, WaitingRowsShowTheirAgeAndThePromptAndNoBoxes)
{
    start("waiting", 3);
    EXPECT_EQ(app->analyticsScreens().back(), "/cevapBekleyenSorular");
    EXPECT_FALSE(app->isShown("dersSecBtn"));
    EXPECT_FALSE(app->isShown("konuSecBtn"));
    // Question 2 is even and so has the status "solving". It must read like a waiting one.
    EXPECT_EQ(rowText(2, "soruZaman"), "2 dakika önce") << "a question being solved shows when it was sent";
    EXPECT_EQ(rowText(2, "soruKonu"), "Sorunuz Yanıt Bekliyor.");
    EXPECT_EQ(app->requests("question/my/list").at(0).formValue("dataRequest"), "waiting");
}

TEST_F(QuestionList, ThumbnailsComeFromTheCacheOrOneDownloadEachAndBadOnesKeepThePlaceholder)
{
    // 1: already in the temporary directory; 2: downloaded; 3: URL without the marker; 4: download fails;
    // 5: the download is not a picture.
    app = startHome("3");
    const std::string files = app->service().filesUrl();
    std::filesystem::create_directories(app->tempDir() / kDownloadFolder);
    // The cached name is the part of the address after "question/" with its slash turned into a
    // dash: question/2026/t1.jpg is looked for as 2026-t1.jpg.
    writeJpeg((app->tempDir() / kDownloadFolder / "2026-t1.jpg").string(), 200, 150);
    writeJpeg((app->tempDir().parent_path() / "t2.jpg").string(), 240, 180);
    app->service().answerFile("question/2026/t2.jpg", fileBytes((app->tempDir().parent_path() / "t2.jpg").string()));
    app->service().answerFile("question/2026/t5.jpg", "<html>not a picture</html>");
    nlohmann::json rows = nlohmann::json::array();
    rows.push_back(question(1, "waiting", "16", 0, files + "question/2026/t1.jpg"));
    rows.push_back(question(2, "waiting", "16", 0, files + "question/2026/t2.jpg"));
    rows.push_back(question(3, "waiting", "16", 0, files + "elsewhere/t3.jpg"));
    rows.push_back(question(4, "waiting", "16", 0, files + "question/2026/t4.jpg"));
    rows.push_back(question(5, "waiting", "16", 0, files + "question/2026/t5.jpg"));
    // Only the first page returns the rows. Later ones are empty, which ends the paging. Ignoring
    // start would send the same five rows again for each page.
    app->service().answer("question/my/list", [rows](const RecordedRequest& r) {
        const bool first = r.formValue("start") == "0";
        return CannedAnswer{
            200,
            nlohmann::json{{"status", 1}, {"data", first ? rows : nlohmann::json::array()}, {"recordsFiltered", "5"}}
                .dump()};
    });
    globalVars().sayfaTipi = "waiting";
    ASSERT_TRUE(app->openScreen(SorularimList::kName));
    app->advance(1500);

    EXPECT_TRUE(hasThumbnail(1));
    EXPECT_TRUE(hasThumbnail(2));
    // Address 3 has no "question/" part, so the picture is neither shown nor, as checked below,
    // asked for.
    EXPECT_FALSE(hasThumbnail(3));
    EXPECT_FALSE(hasThumbnail(4));
    EXPECT_FALSE(hasThumbnail(5));
    EXPECT_TRUE(app->requests("/files/question/2026/t1.jpg").empty()) << "a cached picture is not fetched";
    EXPECT_EQ(app->requests("/files/question/2026/t2.jpg").size(), 1u);
    EXPECT_TRUE(app->requests("/files/elsewhere/t3.jpg").empty());
    EXPECT_TRUE(std::filesystem::exists(app->tempDir() / kDownloadFolder / "2026-t2.jpg"));
    EXPECT_FALSE(std::filesystem::exists(app->tempDir() / kDownloadFolder / "2026-t5.jpg"))
        << "not kept as if it were a picture";
}

// A thumbnail whose EXIF segment claims an IFD four gigabytes away (14 bytes a student can post) is
// shown as the picture it is, beside an ordinary one, and the list lives on.
TEST_F(QuestionList, AThumbnailWithAHostileExifSegmentIsShownAndTheListLivesOn)
{
    app = startHome("3");
    const std::string files = app->service().filesUrl();
    // If the data file could not be read, fileBytes would return an empty string and the check for
    // thumbnail 1 would fail, so a missing file cannot pass unnoticed.
    app->service().answerFile("question/2026/t1.jpg", fileBytes(KV_TEST_DATA_DIR "/jpeg/exif-ifd-offset-wraps.jpg"));
    writeJpeg((app->tempDir().parent_path() / "t2.jpg").string(), 240, 180);
    app->service().answerFile("question/2026/t2.jpg", fileBytes((app->tempDir().parent_path() / "t2.jpg").string()));
    // A braced list of two objects becomes a JSON array here, because neither element is a pair of
    // a string key and a value.
    const nlohmann::json rows = {question(1, "waiting", "16", 0, files + "question/2026/t1.jpg"),
                                 question(2, "waiting", "16", 0, files + "question/2026/t2.jpg")};
    app->service().answer("question/my/list", [rows](const RecordedRequest& r) {
        return CannedAnswer{200, nlohmann::json{{"status", 1},
                                                {"data", r.formValue("start") == "0" ? rows : nlohmann::json::array()},
                                                {"recordsFiltered", "2"}}
                                     .dump()};
    });
    globalVars().sayfaTipi = "waiting";
    ASSERT_TRUE(app->openScreen(SorularimList::kName));
    app->advance(1500);
    EXPECT_TRUE(hasThumbnail(1));
    EXPECT_TRUE(hasThumbnail(2));
    // Opening the detail from the row with the odd picture shows that the list still reacts to
    // touch.
    app->tap("soru-1");
    EXPECT_TRUE(app->waitForScene("soruDetaySayfa"));
}

TEST_F(QuestionList, ARowOpensTheDetailAndTheBackButtonFindsTheSameListWithoutARequest)
{
    start("answered", 25);
    choose("dersSecBtn", 2);
    // Counts the requests so far, so that only those sent after leaving the list are looked at
    // later.
    const auto before = app->requests().size();
    app->tap("soru-8");
    ASSERT_TRUE(app->waitForScene("soruDetaySayfa"));
    auto* detail = app->platform().screens->current();
    ASSERT_NE(detail, nullptr);
    EXPECT_NE(app->platform().screens->find(SorularimList::kName), nullptr) << "kept behind the detail";

    // Left in the globals on purpose, to check that the list's own back button clears it on the
    // way home.
    globals().pushNotificationData = {{"gotoPage", "question"}, {"questionID", "1"}};
    app->platform().screens->gotoScreen(SorularimList::kName, {Effect::SlideFromLeft, 400, nlohmann::json::object()});
    ASSERT_TRUE(app->waitForScene(SorularimList::kName));
    EXPECT_EQ(app->text("dersSecText"), "Matematik");
    EXPECT_TRUE(row(8));
    // Question 7 belongs to lecture 17, so its absence shows that the lecture filter survived the
    // trip.
    EXPECT_FALSE(row(7));
    std::size_t listRequests = 0;
    // Looks only at the listing and at lecture or topic paths, since the detail screen and the
    // home may send requests of their own.
    for (std::size_t i = before; i < app->requests().size(); ++i)
        listRequests += app->requests()[i].path == "question/my/list" ||
                        app->requests()[i].path.find("lecture") != std::string::npos;
    EXPECT_EQ(listRequests, 0u);

    app->tap("geriBtn");
    ASSERT_TRUE(app->waitForScene("homePage"));
    EXPECT_TRUE(globals().pushNotificationData.empty());
    EXPECT_EQ(app->platform().screens->find(SorularimList::kName), nullptr) << "left for good";
}

TEST_F(QuestionList, TheDetailIsOpenedWithTheRowsValues)
{
    start("answered", 3);
    // Takes the place of the detail screen and copies the parameters it is created with, so the
    // test reads exactly what the list passed on.
    struct Probe : Screen {
        nlohmann::json* seen;
        explicit Probe(nlohmann::json* s) : seen(s) {}
        void create(Group&, const nlohmann::json& params) override { *seen = params; }
    };
    nlohmann::json seen;
    // Registered under the detail's own name before the row is tapped, so the list opens the probe
    // without knowing it.
    app->platform().screens->registerScreen("soruDetaySayfa", [&seen] { return std::make_unique<Probe>(&seen); });
    app->tap("soru-2");
    ASSERT_TRUE(app->waitForScene("soruDetaySayfa"));
    EXPECT_EQ(seen.value("questionID", ""), "2");
    EXPECT_EQ(seen.value("studentName", ""), "Elif Yıldız");
    EXPECT_EQ(seen.value("status", ""), "answered");
    EXPECT_EQ(seen["lecture"].value("lectureName", ""), "Matematik");
    // Question 2 has topic 2 % 3 + 1 = 3.
    EXPECT_EQ(seen["category"].value("catID", ""), "3");
    EXPECT_EQ(seen["answer"].value("answeredDateAgo", ""), "2 saat önce");
    for (const char* key : {"file", "content", "createdDateAgo"})
        EXPECT_TRUE(seen.contains(key)) << key;
}

} // namespace
} // namespace kv::test
