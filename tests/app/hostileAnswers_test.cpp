// Whatever a service sends, the app must not crash and must not act on an answer it cannot read. The
// bodies are the JSON parser test suite's cases (tests/data/jsontestsuite): broken JSON, deep nesting,
// odd encodings, and valid JSON that is not the record the handler expects; for the screens' own
// requests also every shape change of a good answer (see HostileScreenAnswers below).

#include "app/globals.h"
#include "app/imageDownload.h"
#include "platform/headless/soundFile.h"
#include "platform/navigation/screenManager.h"
#include "platform/platform.h"
#include "screens/detail/ratingFaces.h"
#include "screens/detail/sorunBildirDialog.h"
#include "screens/questions/questionHold.h"
#include "screens/questions/soruCevaplaSayfa.h"
#include "tests/support/appHarness.h"
#include "tests/support/testPhotos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kv::test {
namespace {

std::vector<std::string> suiteBodies()
{
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(KV_TEST_DATA_DIR "/jsontestsuite/test_parsing"))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> bodies;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        bodies.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return bodies;
}

TEST(HostileAnswers, NoSuiteCaseIsActedOnAsAHandshakeOrAMetadataRecord)
{
    const std::vector<std::string> bodies = suiteBodies();
    ASSERT_GT(bodies.size(), 300u);

    HarnessOptions o;
    o.handshake = nullptr;
    AppHarness app(o);
    std::size_t nextHandshake = 0, nextMeta = 0;
    app.service().answer("token", [&](const RecordedRequest&) {
        return CannedAnswer{200, bodies[nextHandshake++ % bodies.size()]};
    });
    app.service().answer("user/meta/check", [&](const RecordedRequest&) {
        return CannedAnswer{200, bodies[nextMeta++ % bodies.size()]};
    });
    app.start();

    // The splash screen asks again every few seconds after an answer it cannot read, and the metadata
    // poll runs every 3000 ms: every case reaches both handlers.
    for (int i = 0; i < 400 && (nextHandshake < bodies.size() || nextMeta < bodies.size()); ++i)
        app.advance(3000);

    EXPECT_GE(nextHandshake, bodies.size());
    EXPECT_GE(nextMeta, bodies.size());
    EXPECT_EQ(app.scene(), "splashPage");
    EXPECT_FALSE(globals().headers.count("Auth"));
    EXPECT_TRUE(globalVars().meta.empty());
    EXPECT_TRUE(app.alerts().empty());

    // A readable answer still goes through afterwards.
    app.service().answer("token", loggedOut());
    EXPECT_TRUE(app.waitForScene("welcomePage", 5000));
}

TEST(HostileAnswers, AHandshakeNestedAHundredThousandLevelsDeepIsNotActedOn)
{
    // Valid JSON, closed at every level: it used to parse, and the copy into the stored record then
    // overflowed the stack (the process ended with SIGSEGV).
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    HarnessOptions o;
    o.handshake = nlohmann::json::parse("{\"Authorization\":\"tok\",\"loggedIn\":0,\"userInfo\":{}}");
    AppHarness app(o);
    std::size_t asked = 0;
    app.service().answer("token", [&](const RecordedRequest&) {
        ++asked;
        return CannedAnswer{200, asked == 1 ? "{\"Authorization\":\"tok\",\"loggedIn\":0,\"userInfo\":" + deep + "}"
                                            : std::string("{\"Authorization\":\"tok\",\"loggedIn\":0}")};
    });
    app.start();
    app.advance(500);
    EXPECT_EQ(app.scene(), "splashPage");
    EXPECT_FALSE(globals().headers.count("Auth"));
    EXPECT_TRUE(app.waitForScene("welcomePage", 5000)); // the next, readable answer
}

} // namespace
} // namespace kv::test

// ---------------------------------------------------------------------------------------------------
// Every endpoint a screen calls, answered with every suite case and with every shape change of a good
// answer (the whole answer, or any value inside it, replaced by a number, a text, null, an array, a
// record...). Whatever comes, no handler may throw: no error report goes out and the "Hata!" restart
// alert never shows. The answers that must change nothing (the keep-alive of a taken question, the like of
// an answer) are also checked for what they leave: the hold kept, the chosen face kept, no alert.

namespace kv::test {
namespace {

class Bounce : public Screen {
public:
    void create(Group&, const nlohmann::json&) override {}
};

// Values that stand where the answer holds something else.
const nlohmann::json kMisfits = nlohmann::json::array(
    {5, -1.5, "x", "", nullptr, true, nlohmann::json::array(), nlohmann::json::object(),
     nlohmann::json::array({5, "x", nullptr, nlohmann::json::array()}), nlohmann::json{{"a", 5}}});

void collectShapes(const nlohmann::json& good, const nlohmann::json::json_pointer& at, std::vector<std::string>& out)
{
    for (const auto& misfit : kMisfits) {
        nlohmann::json changed = good;
        changed[at] = misfit;
        out.push_back(changed.dump());
    }
    const nlohmann::json& here = good[at];
    if (here.is_object())
        for (const auto& [key, value] : here.items())
            collectShapes(good, at / key, out);
    if (here.is_array())
        for (std::size_t i = 0; i < here.size(); ++i)
            collectShapes(good, at / i, out);
}

std::vector<std::string> hostileBodies(const nlohmann::json& good)
{
    std::vector<std::string> bodies = suiteBodies();
    collectShapes(good, nlohmann::json::json_pointer(), bodies);
    return bodies;
}

struct Endpoint {
    const char* name;    // the test's name
    const char* path;    // as the service sees it
    std::string role;    // "" signed out (welcome screen), "3" student, "2" teacher
    nlohmann::json good; // an answer the screen acts on; shape changes are made from it
    // Brings the app to where it sends the request once more, and makes it send it.
    std::function<void(AppHarness&)> send;
    // Good answers for the requests on the way there, scripted before the start.
    std::function<void(ScriptedService&)> script = {};
    // Changes to the signed-in user's record of the handshake.
    std::function<void(nlohmann::json&)> editUser = {};
    // What the screen must still be like once the answer was dealt with, for requests whose answer must
    // change nothing; checked before any alert is dismissed.
    std::function<void(AppHarness&)> holds = {};
};

void freshWelcome(AppHarness& app)
{
    app.openScreen("hostileBounce");
    app.openScreen("welcomePage");
    app.advance(600);
}

void freshScreen(AppHarness& app, const std::string& name)
{
    app.openScreen("hostileBounce");
    app.openScreen(name);
    app.advance(100);
}

// The SMS panel, reached as an unconfirmed number logging in.
void reachSmsPanel(AppHarness& app)
{
    app.service().answer("user/login",
                         nlohmann::json{{"status", 0}, {"errors", {"Onaylayın"}}, {"showPhoneConfirmWindow", 1}});
    freshWelcome(app);
    app.fill("telNoText", "5550000001");
    app.fill("sifreText", "gizli123");
    app.tap("loginBtn");
    app.advance(100);
    app.pressAlert("Tamam");
    app.advance(400);
}

const nlohmann::json kUser = loggedInAs("3")["userInfo"];
const nlohmann::json kMeta = kUser["meta"];

// The teacher's screens: a question of the pool, as the pool hands it to the answering screen.
const nlohmann::json kPoolQuestion = {{"file", "http://127.0.0.1:1/question/q9.jpg"},
                                      {"content", "Denklemi çözemedim."},
                                      {"createdDateAgo", "5 dakika önce"},
                                      {"status", "waiting"},
                                      {"studentName", "Elif Yıldız"},
                                      {"answer", nullptr},
                                      {"questionID", "9"},
                                      {"classLectureID", "16"},
                                      {"category", {{"catID", "0"}}}};

const nlohmann::json kAnswered = {{"questionID", "77"},
                                  {"file", "http://127.0.0.1:1/question/soru1.jpg"},
                                  {"content", "Bu soruyu çözemedim."},
                                  {"createdDateAgo", "2 saat önce"},
                                  {"status", "answered"},
                                  {"studentName", "Ayşe Yılmaz"},
                                  {"classLectureID", "16"},
                                  {"category", {{"catID", "52"}, {"name", "Sayılar"}}},
                                  {"answer",
                                   {{"answerID", "5"},
                                    {"file", "http://127.0.0.1:1/answer/cevap1.jpg"},
                                    {"fileType", "image"},
                                    {"content", "Önce paydaları eşitle."},
                                    {"answeredDateAgo", "1 saat önce"},
                                    {"teacherData", {{"teacherID", "2"}, {"nameSurname", "Ahmet Kaya"}}},
                                    {"like", {{"liked", true}, {"smileID", 2}}}}}};

const nlohmann::json kPoolPage = {
    {"status", 1},
    {"recordsFiltered", "2"},
    {"data",
     {{{"questionID", "9"},
       {"status", "waiting"},
       {"statusText", "Bekliyor"},
       {"studentName", "Elif"},
       {"fileSmall", "http://127.0.0.1:1/question/t9.jpg"},
       {"lecture", {{"lectureName", "Matematik"}, {"colors", "1,2,3"}}},
       {"category", {{"name", "Sayılar"}, {"catID", "3"}}},
       {"answer", nullptr}},
      {{"questionID", "10"},
       {"status", "answered"},
       {"statusText", "Cevaplandı"},
       {"studentName", "Ali"},
       {"fileSmall", "http://127.0.0.1:1/question/t10.jpg"},
       {"lecture", {{"lectureName", "Fizik"}, {"colors", "4,5,6"}}},
       {"category", {{"name", "Kuvvet"}, {"catID", "4"}}},
       {"answer", {{"answerID", "3"}, {"answeredDateAgo", "1 saat önce"}, {"like", {{"smileID", 2}}}}}}}}};

const nlohmann::json kCategories =
    nlohmann::json::array({{{"name", "Sayılar"}, {"catID", "52"}}, {{"name", "Denklemler"}, {"catID", "53"}}});
const nlohmann::json kCities =
    nlohmann::json::array({{{"name", "Adana"}, {"countyID", "1"}}, {{"name", "Ankara"}, {"countyID", "6"}}});

void withProfile(nlohmann::json& user)
{
    user["tcKimlik"] = "10000000146";
    user["county"] = {{"name", "Ankara"}, {"countyID", "6"}};
}

void teacherList(AppHarness& app, const std::string& kind)
{
    globalVars().sayfaTipi = kind;
    freshScreen(app, "sorularimListOgretmen");
}

void openAnswering(AppHarness& app, const nlohmann::json& params)
{
    // A question taken by the body before is left the screen's own way, which gives it back.
    if (app.scene() == "soruCevaplaSayfa") {
        app.tap("geriBtn");
        if (!app.alerts().empty())
            app.pressAlert("Çıkış");
        app.advance(600);
    }
    app.openScreen("hostileBounce");
    app.openScreen("soruCevaplaSayfa", params);
    app.advance(100);
}

// "Cevapla", confirmed: the take goes out.
void askToTake(AppHarness& app)
{
    app.tap("cevapBtn");
    app.pressAlert("Evet");
}

void takeQuestion(AppHarness& app)
{
    openAnswering(app, kPoolQuestion);
    askToTake(app);
    app.advance(400);
}

void chooseCategory(AppHarness& app, int n)
{
    app.tap("dersSecBtn");
    app.advance(400);
    app.tap("pickerItem-" + std::to_string(n));
    app.advance(500);
}

// The voice dialog from the empty frame, holding the button for `seconds`.
void recordVoice(AppHarness& app, double seconds)
{
    app.tap("fotoCerceve");
    app.pressAlert("Sesli Cevap");
    app.advance(500);
    const auto b = app.find("sesBtn")["bounds"];
    const double x = b[0].get<double>() + b[2].get<double>() / 2, y = b[1].get<double>() + b[3].get<double>() / 2;
    app.driver({{"cmd", "touch"}, {"phase", "began"}, {"x", x}, {"y", y}});
    app.advance(seconds * 1000 + 50);
    app.driver({{"cmd", "touch"}, {"phase", "ended"}, {"x", x}, {"y", y}});
    app.tap("kapatBtn");
    app.advance(300);
}

// The keep-alive goes out only every five minutes, and at most kKeepAliveTimes times per screen: a
// screen that has used them up is left (giving the question back) and the question taken anew.
void renewHold(AppHarness& app)
{
    const auto* screen = dynamic_cast<SoruCevaplaSayfa*>(platform().screens->find("soruCevaplaSayfa"));
    const std::size_t sent = app.requests("question/9/take/update").size();
    if (app.scene() != "soruCevaplaSayfa" || !screen || !screen->isTaken() || sent % QuestionHold::kKeepAliveTimes == 0)
        takeQuestion(app);
    app.advance(QuestionHold::kKeepAliveMs);
}

// Whatever the keep-alive's answer, the teacher is still answering the question and holds it.
void stillHolding(AppHarness& app)
{
    const auto* screen = dynamic_cast<SoruCevaplaSayfa*>(platform().screens->find("soruCevaplaSayfa"));
    EXPECT_EQ(app.scene(), "soruCevaplaSayfa");
    EXPECT_TRUE(screen && screen->isTaken());
    EXPECT_EQ(app.requests("question/9/take/update/cancel").size() + 1, app.requests("question/9/take").size())
        << "given back while still answering";
    EXPECT_TRUE(app.alerts().empty());
    EXPECT_FALSE(app.state()["activity"].get<bool>());
}

// The student's detail of kAnswered on its answer page, the faces up: the answer's photo lies in the
// temporary directory already, the record is the one the opening list holds.
void openRating(AppHarness& app)
{
    std::filesystem::create_directories(app.tempDir() / kDownloadFolder);
    writeJpeg((app.tempDir() / kDownloadFolder / "cevap1.jpg").string(), 80, 60);
    globalVars().soruDetayCevap = std::make_shared<nlohmann::json>(kAnswered["answer"]);
    app.openScreen("hostileBounce");
    app.openScreen("soruDetaySayfa", kAnswered);
    app.advance(700);
    app.tap("cevapBtn");
    app.advance(300);
}

// The face after the one shown, chosen: every answer comes to a choice that differs from the last.
void rateAgain(AppHarness& app)
{
    if (app.scene() != "soruDetaySayfa")
        openRating(app);
    const nlohmann::json& chosen = globalVars().secilenSmileyID;
    const int shown = chosen.is_number_integer() ? chosen.get<int>() : 0;
    app.tap("smiley" + std::to_string(shown));
    app.advance(RatingFaces::kMoveMs + 50);
    app.tap("smiley" + std::to_string((shown + 1) % RatingFaces::kFaces));
}

// Whatever the like's answer, the choice sent stays: shown, and stored in globalVars and the list's record.
void choiceKept(AppHarness& app)
{
    app.advance(RatingFaces::kMoveMs); // the other faces have faded out
    const std::string sent = app.requests("question/answer/like").back().formValue("smileID").value_or("?");
    EXPECT_EQ(globalVars().secilenSmileyID.dump(), sent);
    EXPECT_EQ(globalVars().secilenCevapID, "5");
    ASSERT_TRUE(globalVars().soruDetayCevap);
    EXPECT_EQ((*globalVars().soruDetayCevap)["like"]["smileID"].dump(), sent);
    for (int k = 0; k < RatingFaces::kFaces; ++k)
        EXPECT_EQ(app.isShown("smiley" + std::to_string(k)), std::to_string(k) == sent) << "face " << k;
    EXPECT_TRUE(app.alerts().empty());
}

void scriptTake(ScriptedService& s)
{
    s.answer("question/9/take", nlohmann::json{{"status", 1}, {"message", "Soru ayrıldı."}});
    s.answer("question/9/take/update", nlohmann::json{{"status", 1}});
    s.answer("question/9/take/update/cancel", nlohmann::json{{"status", 1}});
    s.answer("class/lecture/16/category/list", kCategories);
}

// The payment form, filled and accepted, on a student with an identity number and a city.
void fillPayment(AppHarness& app)
{
    app.openScreen("hostileBounce");
    app.openScreen("odemeSayfa",
                   {{"creditPackageID", "2"}, {"gorsel", "http://127.0.0.1:1/creditpackages/big-p10.png"}});
    app.advance(300);
    const auto typeInto = [&](const std::string& mirror, const std::string& field, const std::string& text) {
        app.tap(mirror);
        app.type(field, text);
        app.driver({{"cmd", "blur"}});
    };
    const auto choose = [&](const std::string& box, int entry) {
        app.tap(box);
        app.advance(700);
        app.tap("pickerItem-" + std::to_string(entry));
        app.advance(700);
    };
    typeInto("adSoyadInputGecici", "adSoyadInput", "Elif Yıldız");
    typeInto("kartNoGecici", "kartNoInput", "4111111111111111");
    typeInto("cvcInputGecici", "cvcInput", "123");
    choose("ayBtn", 3);
    choose("yilBtn", 5);
    app.driver({{"cmd", "drag"}, {"id", "odemeScroll"}, {"dx", 0}, {"dy", -600}, {"ms", 300}, {"steps", 10}});
    app.advance(1500);
    app.tap("kullanimSozlesmesiBtn");
    app.pressAlert("Tamam");
}

void profileScreen(AppHarness& app)
{
    std::ofstream(app.dataDir() / "sehirler.json") << kCities.dump();
    freshScreen(app, "profileEditPage");
    app.advance(200);
}

std::vector<Endpoint> endpoints()
{
    return {
        {"ClassList", "class/list", "",
         nlohmann::json{{"status", 1}, {"data", {{{"className", "5. Sınıf"}, {"classID", 5}}}}}, freshWelcome},
        {"Login", "user/login", "", nlohmann::json{{"status", 1}, {"userData", kUser}},
         [](AppHarness& app) {
             freshWelcome(app);
             app.fill("telNoText", "5550000001");
             app.fill("sifreText", "gizli123");
             app.tap("loginBtn");
         }},
        {"Register", "user/register", "", nlohmann::json{{"status", 1}, {"message", "Kayıt tamam"}},
         [](AppHarness& app) {
             freshWelcome(app);
             app.tapAndSettle("kayitOlBtnEtkiAlan");
             app.fill("adSoyadText", "Ayşe Yılmaz");
             app.fill("gsmNoText", "5551112233");
             app.tapAndSettle("sinifSecText");
             app.tap("pickerItem-1");
             app.advance(900);
             app.fill("sifreTextRegister", "gizli123");
             app.fill("sifreTextRegister2", "gizli123");
             app.tap("kullanimSozlesmesiBtn");
             app.pressAlert("Tamam");
             app.tap("registerBtn");
         }},
        {"SmsRequest", "user/register/sms/request", "", nlohmann::json{{"status", 1}, {"message", "Gönderildi"}},
         [](AppHarness& app) {
             // The button waits out its countdown after every code that went out.
             if (!app.isShown("kodIsteBtn"))
                 reachSmsPanel(app);
             if (app.find("kodIsteBtn").value("alpha", 1.0) < 1)
                 app.advance(91000);
             app.tap("kodIsteBtn");
         }},
        {"SmsConfirm", "user/register/sms/confirm", "", nlohmann::json{{"status", 1}, {"message", "Onaylandı"}},
         [](AppHarness& app) {
             if (!app.isShown("kodText"))
                 reachSmsPanel(app);
             app.fill("kodText", "11111");
             app.tap("smsOnayBtn");
         }},
        {"PasswordReset", "user/password/reset", "",
         nlohmann::json{{"status", 0}, {"errors", {"Onaylayın"}}, {"showPhoneConfirmWindow", "1"}},
         [](AppHarness& app) {
             freshWelcome(app);
             app.tapAndSettle("sifremiUnuttumBtn");
             app.fill("telNoTextSifremiUnuttum", "5550000001");
             app.tap("sifremiUnuttumGonderBtn");
         }},
        {"NewPassword", "user/password/reset/change", "", nlohmann::json{{"status", 1}, {"message", "Değişti"}},
         [](AppHarness& app) {
             freshWelcome(app);
             app.command({{"cmd", "openUrl"}, {"url", "kovalen://x?12345,5551234567"}});
             app.advance(400);
             app.fill("yeniSifreText", "yeni1234");
             app.fill("yeniSifreTekrarText", "yeni1234");
             app.tap("yeniSifreGonderBtn");
         }},
        {"Contact", "contact", "", nlohmann::json{{"status", 1}, {"message", "Alındı"}},
         [](AppHarness& app) {
             freshWelcome(app);
             app.tapAndSettle("tab4");
             for (const char* id :
                  {"adSoyadTextIletisim", "gsmNoTextIletisim", "emailTextletisim", "aciklamaTextIletisim"})
                 app.fill(id, std::string(id) == "gsmNoTextIletisim" ? "5" : "x"); // a number field takes digits only
             app.tap("formGonderBtn");
         }},
        {"StudentMeta", "user/meta/check", "3", kMeta,
         [](AppHarness& app) {
             if (app.scene() != "homePage")
                 freshScreen(app, "homePage");
             app.advance(3100);
         }},
        {"TeacherMeta", "user/meta/check", "2", loggedInAs("2")["userInfo"]["meta"],
         [](AppHarness& app) {
             if (app.scene() != "homePageOgretmen")
                 freshScreen(app, "homePageOgretmen");
             app.advance(3100);
         }},
        {"Notifications", "user/notification/list", "3",
         nlohmann::json{{"status", 1},
                        {"data",
                         {{{"title", "Sorunuz cevaplandı"},
                           {"content", "Cevaplandı."},
                           {"createdDateAgo", "5 dakika önce"},
                           {"unread", "1"},
                           {"dataContent", {{"gotoPage", "question"}, {"questionID", "42"}}}}}}},
         [](AppHarness& app) {
             freshScreen(app, "bildirimlerSayfa");
             // A row that is there is opened, and its last button (its "Git" when it has one) pressed.
             if (app.isShown("bildirim-1")) {
                 app.tap("bildirim-1");
                 const auto alert = app.alerts();
                 if (!alert.empty() && alert.back()["buttons"].is_array() && !alert.back()["buttons"].empty())
                     app.pressAlert(alert.back()["buttons"].back().get<std::string>());
                 app.advance(500);
             }
         }},
        {"QuestionPush", "question/get/42", "3",
         nlohmann::json{{"status", 1}, {"data", {{"questionID", "42"}, {"studentData", {{"name", "Ayşe"}}}}}},
         [](AppHarness& app) {
             globals().pushNotificationData = {{"gotoPage", "question"}, {"questionID", "42"}};
             freshScreen(app, "homePage");
             app.advance(500);
         }},
        {"Ranking", "competition/teacher/monthly", "2",
         nlohmann::json{
             {"status", 1},
             {"image", "http://127.0.0.1:1/files/competition/main.png"},
             {"awards", {{{"image", "http://127.0.0.1:1/files/award1.png"}}}},
             {"list", {{{"listOrder", 1}, {"nameSurname", "Zeynep Demir"}, {"score", 42}, {"isSelfStat", true}}}}},
         [](AppHarness& app) { freshScreen(app, "eniyilerSayfa"); }},
        {"NewQuestionLectures", "class/8/lecture/list", "3",
         nlohmann::json::array({{{"lectureName", "Matematik"}, {"classLectureID", "16"}}}),
         [](AppHarness& app) { freshScreen(app, "newQuestionPage"); }},
        {"QuestionPost", "question/post", "3", nlohmann::json{{"status", 1}, {"message", "Gönderildi"}},
         [](AppHarness& app) {
             // Back from the preview with a lecture and a photo, so that "Gönder" sends at once.
             writeJpeg((app.tempDir() / "soruResmi1.jpg").string(), 40, 30);
             globalVars().cacheResimID = 1;
             globalVars().sayfa = "questionImageShowcase";
             globalVars().seciliDersText = "Matematik";
             globalVars().seciliDersID = "16";
             freshScreen(app, "newQuestionPage");
             app.tap("soruGonderBtn");
         }},
        {"StudentListPage", "question/my/list", "3",
         nlohmann::json{{"status", 1},
                        {"recordsFiltered", "1"},
                        {"data",
                         {{{"questionID", "7"},
                           {"status", "answered"},
                           {"fileSmall", "http://127.0.0.1:1/question/t.jpg"},
                           {"lecture", {{"lectureName", "Matematik"}, {"colors", "1,2,3"}}},
                           {"category", {{"name", "Sayılar"}, {"catID", "3"}}},
                           {"answer", {{"answeredDateAgo", "1 saat önce"}}},
                           {"studentData", {{"name", "Ayşe"}}}}}}},
         [](AppHarness& app) {
             globalVars().sayfaTipi = "answered";
             freshScreen(app, "sorularimList");
         }},
        {"AnsweredLectures", "question/my/answered/class/lecture/list", "3",
         nlohmann::json::array({{{"lectureName", "Matematik"}, {"classLectureID", "16"}}}),
         [](AppHarness& app) {
             globalVars().sayfaTipi = "answered";
             freshScreen(app, "sorularimList");
         }},
        {"AnsweredTopics", "question/my/answered/class/lecture/16/category/list", "3",
         nlohmann::json::array({{{"name", "Sayılar"}, {"catID", "3"}}}),
         [](AppHarness& app) {
             app.service().answer("question/my/answered/class/lecture/list",
                                  nlohmann::json::array({{{"lectureName", "Matematik"}, {"classLectureID", "16"}}}));
             globalVars().sayfaTipi = "answered";
             freshScreen(app, "sorularimList");
             app.tap("dersSecBtn");
             app.advance(400);
             app.tap("pickerItem-2");
             app.advance(900);
         }},
        // The teacher's pool and answered list: the pages, the topics of the answered list and the status check.
        {"TeacherPoolPage", "question/my/list", "2", kPoolPage, [](AppHarness& app) { teacherList(app, "poll"); }},
        {"TeacherAnsweredPage", "question/my/list", "2", kPoolPage,
         [](AppHarness& app) { teacherList(app, "solved"); }},
        {"TeacherAnsweredTopics", "question/my/answered/class/lecture/11,12/category/list", "2", kCategories,
         [](AppHarness& app) { teacherList(app, "solved"); }},
        {"PoolStatusCheck", "question/list/check", "2",
         nlohmann::json{{"status", 1},
                        {"recordsFiltered", "2"},
                        {"data",
                         {{{"questionID", "9"}, {"status", "answered"}, {"statusText", "Cevaplandı"}},
                          {{"questionID", "10"}, {"status", "deleted"}, {"statusText", "Silindi"}},
                          {{"questionID", "9"}, {"status", "declined"}, {"statusText", "Reddedildi"}}}}},
         [](AppHarness& app) {
             // A failed check stops the loop: the pool is shown anew, which starts it again.
             teacherList(app, "poll");
             app.advance(3100);
         },
         [](ScriptedService& s) { s.answer("question/my/list", kPoolPage); }},
        // The answering screen: the take, the topics, the give-back, the answer and its edit, the keep-alive.
        {"Take", "question/9/take", "2", nlohmann::json{{"status", 1}, {"message", "Soru ayrıldı."}},
         [](AppHarness& app) {
             openAnswering(app, kPoolQuestion);
             askToTake(app);
         },
         scriptTake},
        {"AnswerCategories", "class/lecture/16/category/list", "2", kCategories,
         [](AppHarness& app) {
             takeQuestion(app); // the answer panel asks for the topics once the question is taken
         },
         [](ScriptedService& s) {
             s.answer("question/9/take", nlohmann::json{{"status", 1}, {"message", "Soru ayrıldı."}});
         }},
        {"GiveBack", "question/9/take/update/cancel", "2", nlohmann::json{{"status", 1}},
         [](AppHarness& app) {
             takeQuestion(app);
             app.tap("geriBtn");
             app.pressAlert("Çıkış");
         },
         scriptTake},
        {"AnswerPost", "question/answer/post", "2", nlohmann::json{{"status", 1}, {"message", "Cevabınız gönderildi."}},
         [](AppHarness& app) {
             // A refused or unreadable answer keeps the screen with its recording: "Gönder" again.
             if (app.scene() != "soruCevaplaSayfa" || !app.isShown("sesCerceve")) {
                 takeQuestion(app);
                 chooseCategory(app, 1);
                 recordVoice(app, 2);
             }
             app.tap("soruGonderBtn");
         },
         scriptTake},
        {"AnswerEdit", "question/answer/edit", "2",
         nlohmann::json{{"status", 1}, {"message", "Cevabınız güncellendi."}},
         [](AppHarness& app) {
             writeSilentWav((app.tempDir() / "2026-12-a4.wav").string(), 3000);
             nlohmann::json params = kPoolQuestion;
             params["status"] = "answered";
             params["edit"] = true;
             params["answer"] = {
                 {"answerID", "4"}, {"content", "Çözüm ekte"}, {"fileType", "sound"}, {"like", {{"smileID", 5}}}};
             params["category"] = {{"name", "Sayılar"}, {"catID", "52"}};
             params["cevapResimBilgi"] = {{"dosyaAdi", "2026-12-a4.wav"}, {"dosyaYolu", app.tempDir().string()}};
             openAnswering(app, params);
             chooseCategory(app, 2);
             app.tap("soruGonderBtn");
         },
         scriptTake},
        {"KeepAlive",
         "question/9/take/update",
         "2",
         nlohmann::json{{"status", 1}},
         renewHold,
         scriptTake,
         {},
         stillHolding},
        // The detail: a face chosen, a problem reported.
        {"Like",
         "question/answer/like",
         "3",
         nlohmann::json{{"status", 1}, {"message", "Puanınız kaydedildi."}},
         rateAgain,
         {},
         {},
         choiceKept},
        {"Report", "question/report", "3", nlohmann::json{{"status", 1}, {"message", "Bildiriminiz alındı."}},
         [](AppHarness& app) {
             app.openScreen("hostileBounce");
             app.openScreen("soruDetaySayfa", kAnswered);
             app.advance(100);
             app.openOverlay(kSorunBildirDialog, {{"questionID", "77"}});
             app.tap("sorunKonuBtn");
             app.tap("sorunNedeni-1");
             app.tap("sorunGonderBtn");
         }},
        // The credits: the packages, the purchase, a prepaid code.
        {"Packages", "credit/package/list", "3",
         nlohmann::json{{"status", 1},
                        {"promotions",
                         {{{"creditPackageID", "1"},
                           {"credit", 5},
                           {"image", "http://127.0.0.1:1/creditpackages/p.png"},
                           {"image2", "http://127.0.0.1:1/creditpackages/big-p.png"}}}},
                        {"packages",
                         {{{"creditPackageID", "2"},
                           {"credit", 10},
                           {"image", "http://127.0.0.1:1/creditpackages/p10.png"},
                           {"image2", "http://127.0.0.1:1/creditpackages/big-p10.png"}}}}},
         [](AppHarness& app) {
             globalVars().jsonPromosyonlar = nullptr; // kept for the run once read: ask again
             freshScreen(app, "krediSayfa");
         }},
        {"Buy",
         "credit/package/buy/2",
         "3",
         nlohmann::json{{"status", 1}, {"htmlData", "<html><body>Onayla</body></html>"}},
         [](AppHarness& app) {
             fillPayment(app);
             app.tap("odemeBtn");
         },
         {},
         withProfile},
        {"PrepaidCode", "credit/useprepaidcard", "3", nlohmann::json{{"status", 1}, {"message", "Kod kullanıldı."}},
         [](AppHarness& app) {
             freshScreen(app, "promosyonSayfa");
             for (int n = 1; n <= 4; ++n)
                 app.type("kod" + std::to_string(n), "1234");
             app.tap("kullanimSozlesmesiBtn");
             app.pressAlert("Tamam");
             app.tap("kodKullanBtn");
         }},
        // The profile: its city and class lists, the change and the password.
        {"CityList", "county/list", "3", kCities,
         [](AppHarness& app) {
             std::filesystem::remove(app.dataDir() / "sehirler.json"); // a good answer is kept there
             freshScreen(app, "profileEditPage");
         }},
        {"ProfileClassList", "class/list", "3",
         nlohmann::json{{"status", 1}, {"data", {{{"className", "8. Sınıf"}, {"classID", "8"}}}}}, profileScreen},
        {"ProfileChange",
         "user/profile/change",
         "3",
         nlohmann::json{{"status", 1}, {"message", "Güncellendi"}, {"userData", kUser}},
         [](AppHarness& app) {
             profileScreen(app);
             app.tap("guncelleBtn");
         },
         {},
         withProfile},
        {"PasswordChange", "user/password/change", "3", nlohmann::json{{"status", 1}, {"message", "Şifreniz değişti."}},
         [](AppHarness& app) {
             profileScreen(app);
             app.tap("sifreDegistirBtn");
             app.advance(600);
             app.fill("yeniSifre1", "gizli123");
             app.fill("yeniSifre2", "gizli123");
             app.tap("degistirBtn");
         }},
        {"Logout", "user/logout", "3", nlohmann::json{{"status", 1}},
         [](AppHarness& app) {
             freshScreen(app, "homePage");
             app.tap("yanMenuBtn");
             app.advance(300);
             app.tap("cikisYapBtn");
             app.pressAlert("Çıkış Yap");
             app.advance(500);
         }},
    };
}

void PrintTo(const Endpoint& e, std::ostream* os)
{
    *os << e.name;
}

class HostileScreenAnswers : public ::testing::TestWithParam<Endpoint> {};

TEST_P(HostileScreenAnswers, NoAnswerMakesAHandlerThrow)
{
    const Endpoint& e = GetParam();
    const std::vector<std::string> bodies = hostileBodies(e.good);

    HarnessOptions o;
    o.handshake = e.role.empty() ? loggedOut() : loggedInAs(e.role);
    if (e.editUser)
        e.editUser(o.handshake["userInfo"]);
    o.registerExtra = [](ScreenManager& screens) {
        screens.registerScreen("hostileBounce", [] { return std::make_unique<Bounce>(); });
    };
    AppHarness app(o);
    app.service().answer("class/list",
                         nlohmann::json{{"status", 1}, {"data", {{{"className", "5. Sınıf"}, {"classID", 5}}}}});
    if (!e.role.empty())
        app.service().answer("user/meta/check", o.handshake["userInfo"]["meta"]);
    if (e.script)
        e.script(app.service());
    // Read on the service's thread; a poll may still be on its way when the next body is chosen.
    std::atomic<std::size_t> next = 0;
    app.service().answer(e.path, [&](const RecordedRequest&) {
        return CannedAnswer{200, bodies[std::min(next.load(), bodies.size() - 1)]};
    });
    app.start();
    ASSERT_TRUE(
        app.waitForScene(e.role.empty() ? "welcomePage" : (e.role == "3" ? "homePage" : "homePageOgretmen"), 3000));

    for (; next < bodies.size(); ++next) {
        const std::string& current = bodies[next];
        const std::size_t before = app.requests(e.path).size();
        e.send(app);
        app.advance(100);
        ASSERT_GT(app.requests(e.path).size(), before)
            << "the screen did not ask; body " << next << " on " << app.scene();
        ASSERT_TRUE(app.requests("error/app").empty()) << "error report after " << current;
        if (e.holds) {
            e.holds(app);
            ASSERT_FALSE(HasFailure()) << "after body " << next << ": " << current;
        }
        for (auto alerts = app.alerts(); !alerts.empty(); alerts = app.alerts()) {
            ASSERT_NE(alerts.back().value("title", ""), "Hata!") << "restart alert after " << current;
            app.command({{"cmd", "alert"}, {"index", 1}});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEndpoint, HostileScreenAnswers, ::testing::ValuesIn(endpoints()),
                         [](const ::testing::TestParamInfo<Endpoint>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::test
