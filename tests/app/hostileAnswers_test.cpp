// Whatever a service sends, the app must not crash and must not act on an answer it cannot read. The
// bodies are the JSON parser test suite's cases (tests/data/jsontestsuite): broken JSON, deep nesting,
// odd encodings, and valid JSON that is not the record the handler expects; for the screens' own
// requests also every shape change of a good answer (see HostileScreenAnswers below).

#include "app/globals.h"
#include "platform/navigation/screenManager.h"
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
// alert never shows.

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
    const char* name;       // the test's name
    const char* path;       // as the service sees it
    std::string role;       // "" signed out (welcome screen), "3" student, "2" teacher
    nlohmann::json good;    // an answer the screen acts on; shape changes are made from it
    // Brings the app to where it sends the request once more, and makes it send it.
    std::function<void(AppHarness&)> send;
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
    app.service().answer("user/login", nlohmann::json{{"status", 0}, {"errors", {"Onaylayın"}}, {"showPhoneConfirmWindow", 1}});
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
             for (const char* id : {"adSoyadTextIletisim", "gsmNoTextIletisim", "emailTextletisim", "aciklamaTextIletisim"})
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
         nlohmann::json{{"status", 1},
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
                        {"data", {{{"questionID", "7"}, {"status", "answered"}, {"fileSmall", "http://127.0.0.1:1/question/t.jpg"},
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
    o.registerExtra = [](ScreenManager& screens) {
        screens.registerScreen("hostileBounce", [] { return std::make_unique<Bounce>(); });
    };
    AppHarness app(o);
    app.service().answer("class/list", nlohmann::json{{"status", 1}, {"data", {{{"className", "5. Sınıf"}, {"classID", 5}}}}});
    if (!e.role.empty())
        app.service().answer("user/meta/check", o.handshake["userInfo"]["meta"]);
    // Read on the service's thread; a poll may still be on its way when the next body is chosen.
    std::atomic<std::size_t> next = 0;
    app.service().answer(e.path, [&](const RecordedRequest&) {
        return CannedAnswer{200, bodies[std::min(next.load(), bodies.size() - 1)]};
    });
    app.start();
    ASSERT_TRUE(app.waitForScene(e.role.empty() ? "welcomePage" : (e.role == "3" ? "homePage" : "homePageOgretmen"), 3000));

    for (; next < bodies.size(); ++next) {
        const std::string& current = bodies[next];
        const std::size_t before = app.requests(e.path).size();
        e.send(app);
        app.advance(100);
        ASSERT_GT(app.requests(e.path).size(), before) << "the screen did not ask; body " << next;
        ASSERT_TRUE(app.requests("error/app").empty()) << "error report after " << current;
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
