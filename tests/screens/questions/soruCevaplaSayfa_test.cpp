// The answering screen in the real app: the take, the hold, every way out, the answer panel and sending.
#include "app/globals.h"
#include "platform/headless/soundFile.h"
#include "screens/questions/questionHold.h"
#include "screens/questions/soruCevaplaSayfa.h"
#include "tests/screens/questions/questionsFixture.h"
#include "tests/support/accessibleScene.h"
#include "tests/support/testPhotos.h"

#include <QBuffer>
#include <QImage>

#include <filesystem>
#include <fstream>

namespace kv::test {
namespace {

// Milliseconds of virtual time, the unit advance takes.
constexpr double kMinute = 60000;

// Makes a valid one-coloured JPEG in memory, so the canned photo can really be decoded by the
// screen. The buffer writes straight into bytes, which therefore has to outlive it.
std::string jpegBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes.toStdString();
}

// A screen standing in for a destination, keeping the parameters it was last shown with.
class Destination : public AppScreen {
public:
    explicit Destination(nlohmann::json& shownWith) : AppScreen(""), m_shownWith(shownWith) {}

protected:
    void onCreate(Group&, const nlohmann::json& params) override { m_shownWith = params; }
    // Showing the screen without parameters keeps the earlier ones, so a plain return to it does
    // not wipe what a test is about to check.
    void onWillShow(const nlohmann::json& params) override
    {
        if (!params.empty())
            m_shownWith = params;
    }

private:
    nlohmann::json& m_shownWith;
};

// Runs the real answering screen against a canned service. The two screens it can leave to are
// replaced by Destination, so a test sees where it went and with which parameters. Each test
// starts on the teacher's home page, opens a question with open, and usually reserves it with
// take.
class Answering : public ::testing::Test {
protected:
    void SetUp() override
    {
        HarnessOptions options;
        options.handshake = loggedInAs("2");
        options.registerExtra = [this](ScreenManager& screens) {
            screens.registerScreen("sorularimListOgretmen",
                                   [this] { return std::make_unique<Destination>(poolShownWith); });
            screens.registerScreen("soruDetaySayfa", [this] { return std::make_unique<Destination>(detailShownWith); });
        };
        app = std::make_unique<AppHarness>(options);
        // The default answers let everything succeed. A test that needs a refusal or another body
        // answers the same path again, before the step that sends the request.
        auto& s = app->service();
        s.answer("user/meta/check", options.handshake["userInfo"]["meta"]);
        s.answer("user/setpushtoken", nlohmann::json{{"status", 1}});
        s.answerFile("question/2026/12/q9.jpg", jpegBytes(600, 800));
        s.answer("question/9/take", nlohmann::json{{"status", 1}, {"message", "Soru ayrıldı."}});
        s.answer("question/9/take/update", nlohmann::json{{"status", 1}});
        s.answer("question/9/take/update/cancel", nlohmann::json{{"status", 1}});
        // The picker counts from 1, so chooseCategory(1) gives catID 52 and chooseCategory(2)
        // gives 53.
        s.answer("class/lecture/16/category/list",
                 nlohmann::json::parse(R"([{"name":"Sayılar","catID":"52"},{"name":"Denklemler","catID":"53"}])"));
        s.answer("question/answer/post", nlohmann::json{{"status", 1}, {"message", "Cevabınız gönderildi."}});
        s.answer("question/answer/edit", nlohmann::json{{"status", 1}, {"message", "Cevabınız güncellendi."}});
        app->start();
        ASSERT_TRUE(app->waitForScene("homePageOgretmen", 3000));
    }

    // A waiting question as the pool hands it over. Its catID of 0 counts as no category chosen:
    // validation still lists KONU SEÇİMİ until one is picked. An empty content means the student
    // left no note.
    nlohmann::json poolQuestion(const std::string& content = "Denklemi çözemedim.")
    {
        return {{"file", app->service().filesUrl() + "question/2026/12/q9.jpg"},
                {"content", content},
                {"createdDateAgo", "5 dakika önce"},
                {"status", "waiting"},
                {"studentName", "Elif Yıldız"},
                {"answer", nullptr},
                {"questionID", "9"},
                {"classLectureID", "16"},
                {"category", {{"catID", "0"}}}};
    }

    // Clears the recorded requests last, so counts in the tests leave out the photo and everything
    // else sent while the screen was built. The 600 ms also count towards the renewal timer, which
    // the long-running tests allow for.
    void open(const nlohmann::json& params)
    {
        app->platform().screens->gotoScreen("soruCevaplaSayfa", {Effect::SlideFromRight, 400, params});
        ASSERT_TRUE(app->waitForScene("soruCevaplaSayfa"));
        app->advance(600); // the photo arrives and fades in
        app->service().clearRequests();
    }

    // Goes through the confirmation as a teacher would, then waits for the service's answer and
    // the slide to the answer panel. Needs an untaken question on screen and no open alert.
    void take()
    {
        app->tap("cevapBtn");
        app->pressAlert("Evet");
        app->advance(400);
        ASSERT_TRUE(screen().isTaken());
    }

    // Use it only while the screen exists. find gives null once the screen is discarded, and the
    // result is dereferenced here.
    SoruCevaplaSayfa& screen()
    {
        return *dynamic_cast<SoruCevaplaSayfa*>(app->platform().screens->find("soruCevaplaSayfa"));
    }

    // Counts since the last clearRequests, which open calls, and not since the app started.
    std::size_t count(const std::string& path) { return app->requests(path).size(); }

    // The waits cover the picker's opening and closing. The list has to have arrived, which it has
    // once take is done, since a granted take asks for it.
    void chooseCategory(int n)
    {
        app->tap("dersSecBtn");
        app->advance(400);
        app->tap("pickerItem-" + std::to_string(n));
        app->advance(500);
    }

    // The voice dialog, opened from the empty frame, with a recording of `seconds`.
    void recordVoice(double seconds)
    {
        app->tap("fotoCerceve");
        app->pressAlert("Sesli Cevap");
        app->advance(500);
        const auto b = app->find("sesBtn")["bounds"];
        const double x = b[0].get<double>() + b[2].get<double>() / 2, y = b[1].get<double>() + b[3].get<double>() / 2;
        app->driver({{"cmd", "touch"}, {"phase", "began"}, {"x", x}, {"y", y}});
        // The extra 50 ms carry the hold over the full second: 12 seconds become 12050 ms, and the
        // counter shows 00:12. The seconds must be at least 1, or the dialog discards the press as
        // too short.
        app->advance(seconds * 1000 + 50);
        app->driver({{"cmd", "touch"}, {"phase", "ended"}, {"x", x}, {"y", y}});
        app->tap("kapatBtn");
        app->advance(300);
    }

    std::unique_ptr<AppHarness> app;
    // Both stay null until the matching destination is first shown.
    nlohmann::json poolShownWith, detailShownWith;
};

TEST_F(Answering, CevapThenIptalKeepsTheQuestionTabAndSendsNothing)
{
    open(poolQuestion());
    app->tap("cevapBtn");
    const auto alerts = app->alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["title"], "Uyarı!");
    EXPECT_EQ(alerts[0]["message"],
              "Soruyu çözmek istediğinize emin misiniz?\nEğer 15 dakika içinde soruyu çözmezseniz soru "
              "tekrardan havuza atılacaktır.");
    app->pressAlert("İptal");
    // Leaves time for a request to go out and the panels to slide, so the checks below would
    // notice either.
    app->advance(300);
    EXPECT_FALSE(screen().isTaken());
    EXPECT_TRUE(isShown(*app, "zoomSayfaGit")) << "the question panel stays in view";
    EXPECT_FALSE(isShown(*app, "soruGonderBtn"));
    EXPECT_EQ(count("question/9/take"), 0u);
}

TEST_F(Answering, ARefusedTakeShowsTheServicesFirstErrorAndStaysOnTheQuestion)
{
    // Two errors are sent so the test can tell that only the first one is shown.
    app->service().answer(
        "question/9/take",
        nlohmann::json{{"status", 0},
                       {"errors", {"Bu soru şu anda başka bir öğretmen tarafından cevaplanıyor.", "x"}}});
    open(poolQuestion());
    app->tap("cevapBtn");
    app->pressAlert("Evet");
    app->advance(300);
    const auto alerts = app->alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["title"], "Hata!");
    EXPECT_EQ(alerts[0]["message"], "Bu soru şu anda başka bir öğretmen tarafından cevaplanıyor.");
    EXPECT_FALSE(screen().isTaken());
    // The waiting indicator has to go away after a refusal too, or the teacher would be stuck on
    // the screen.
    EXPECT_FALSE(app->state()["activity"].get<bool>());
    EXPECT_EQ(count("class/lecture/16/category/list"), 0u);
}

TEST_F(Answering, AGrantedTakeSlidesToTheAnswerAndAsksForTheCategories)
{
    open(poolQuestion());
    take();
    EXPECT_TRUE(isShown(*app, "soruGonderBtn"));
    EXPECT_EQ(app->find("soruGonderBtn")["text"], "Gönder");
    EXPECT_EQ(count("class/lecture/16/category/list"), 1u);
    // Back and forth between the tabs needs no further take.
    app->tap("soruBtn");
    app->advance(300);
    EXPECT_TRUE(isShown(*app, "zoomSayfaGit"));
    app->tap("cevapBtn");
    app->advance(300);
    EXPECT_TRUE(app->alerts().empty());
    // Still the single request from take: once the question is held, the tab button only switches
    // panels and asks nothing.
    EXPECT_EQ(count("question/9/take"), 1u);
}

TEST_F(Answering, LeavingAnUntakenQuestionGoesStraightToThePool)
{
    open(poolQuestion());
    app->tap("geriBtn");
    EXPECT_TRUE(app->alerts().empty());
    EXPECT_TRUE(app->waitForScene("sorularimListOgretmen"));
    // Nothing was reserved, so there is nothing to give back and no request goes out.
    EXPECT_EQ(app->requests().size(), 0u);
    EXPECT_EQ(app->platform().screens->find("soruCevaplaSayfa"), nullptr) << "discarded";
}

TEST_F(Answering, EveryWayOutOfATakenQuestionGivesItBackOnceAndThenLeaves)
{
    // The three ways out share one path: ask, give the question back, wait for the answer, then
    // leave. Each is run on a freshly opened screen, since leaving discards the old one.
    struct Way {
        std::string name;
        std::function<void(AppHarness&)> act;
    } ways[] = {{"geriBtn", [](AppHarness& a) { a.tap("geriBtn"); }},
                {"vazgecBtn", [](AppHarness& a) { a.tap("vazgecBtn"); }},
                {"back key", [](AppHarness& a) {
                     a.driver({{"cmd", "key"}, {"name", "back"}});
                 }}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        open(poolQuestion());
        take();
        // Drops the take request, so the counts below cover only what leaving sends.
        app->service().clearRequests();
        way.act(*app);
        ASSERT_EQ(app->alerts().size(), 1u);
        EXPECT_EQ(app->alerts()[0]["message"], "Soruyu cevaplamadan çıkmak istediğinize emin misiniz? ");
        // A second try while the confirmation is open asks nothing more: a tap reaches nothing behind the
        // alert, and the back key is the alert's own, its İptal: the question stays taken and the screen
        // asks again at the next way out.
        if (way.name == "back key") {
            way.act(*app);
            EXPECT_TRUE(app->alerts().empty());
            EXPECT_EQ(app->scene(), "soruCevaplaSayfa");
            EXPECT_EQ(count("question/9/take/update/cancel"), 0u);
            // The second press only closed the alert, so a third is needed to bring the question
            // back up. Both branches then arrive at the check below with exactly one alert.
            way.act(*app);
        } else {
            EXPECT_EQ(app->driver({{"cmd", "tap"}, {"id", way.name}})["error"], "covered by an alert");
        }
        EXPECT_EQ(app->alerts().size(), 1u);
        app->pressAlert("Çıkış");
        EXPECT_EQ(app->scene(), "soruCevaplaSayfa") << "the screen waits for the give-back's answer";
        EXPECT_TRUE(app->state()["activity"].get<bool>());
        EXPECT_TRUE(app->waitForScene("sorularimListOgretmen"));
        EXPECT_EQ(count("question/9/take/update/cancel"), 1u);
        EXPECT_EQ(app->platform().screens->find("soruCevaplaSayfa"), nullptr);
    }
}

TEST_F(Answering, ClosingTheWindowGivesAHeldQuestionBackBeforeItCloses)
{
    int quits = 0;
    // Replaces the real quit with a counter, so the test can see both that the app asked to close
    // and how often.
    app->platform().system.quit = [&] { ++quits; };
    // Asks as the window does: true means it may close now, false means the app will call quit
    // itself later. An unset handler counts as false and fails the first check.
    auto closing = [&] { return app->platform().system.closing && app->platform().system.closing(); };
    open(poolQuestion());
    EXPECT_TRUE(closing()) << "nothing held: the window closes at once";
    EXPECT_EQ(count("question/9/take/update/cancel"), 0u);

    take();
    EXPECT_FALSE(closing()) << "held: the window waits for the give-back";
    app->advance(300);
    EXPECT_EQ(count("question/9/take/update/cancel"), 1u);
    EXPECT_EQ(quits, 1);
    // Runs well past the give-back, so a deadline timer left armed would show up as a second quit.
    app->advance(6000);
    EXPECT_EQ(quits, 1) << "closed once, not again at the deadline";
}

TEST_F(Answering, IptalOnTheLeaveConfirmationKeepsTheHold)
{
    open(poolQuestion());
    take();
    app->tap("geriBtn");
    app->pressAlert("İptal");
    app->advance(500);
    EXPECT_EQ(app->scene(), "soruCevaplaSayfa");
    // Staying must not release the question; a give-back here would let another teacher take it
    // while this one is still working.
    EXPECT_EQ(count("question/9/take/update/cancel"), 0u);
}

TEST_F(Answering, TheHoldIsRenewedEveryFiveMinutesWhileTheScreenExists)
{
    open(poolQuestion());
    take();
    // With the second that open and take have already used, this is about 25.5 minutes after
    // building. Renewals fall at 5, 10, 15, 20 and 25 minutes, so five are due and the sixth is
    // still far off.
    app->advance(25 * kMinute + 30000 - 1000);
    EXPECT_EQ(count("question/9/take/update"), 5u);
    app->tap("geriBtn");
    app->pressAlert("Çıkış");
    app->advance(500);
    // Ten more minutes would bring further renewals if the timer had outlived the screen.
    app->advance(10 * kMinute);
    EXPECT_EQ(count("question/9/take/update"), 5u) << "no renewal once the screen is gone";
}

TEST_F(Answering, TwelveMinutesAfterBuildingGiveTwoRenewalsTakenOrNot)
{
    open(poolQuestion());
    // The question is never taken here. Counted from building the screen, renewals fall at 5 and
    // 10 minutes and the next only at 15, which shows that the timer does not start with the take.
    app->advance(12 * kMinute - 1000);
    EXPECT_EQ(count("question/9/take/update"), 2u);
}

TEST_F(Answering, TakeAndGiveBackAreResentABoundedNumberOfTimes)
{
    open(poolQuestion());
    // Switched off only after open, so the photo has loaded and just the take fails.
    app->service().setReachable(false);
    app->tap("cevapBtn");
    app->pressAlert("Evet");
    // Long enough for the first attempt and all kResends repeats with their pauses. The whole
    // series ends in one alert, not one for each failed attempt.
    app->advance(QuestionHold::kResendPauseMs * (QuestionHold::kResends + 1));
    EXPECT_FALSE(screen().isTaken());
    EXPECT_FALSE(app->state()["activity"].get<bool>());
    ASSERT_EQ(app->alerts().size(), 1u);
    EXPECT_EQ(app->alerts()[0]["title"], "İnternet Hatası!");
    app->pressAlert("Tamam");

    // The network comes back during the pauses: the resend gets through.
    app->tap("cevapBtn");
    app->pressAlert("Evet");
    // Lets the first attempt fail while the service is still out of reach; the next one, a pause
    // later, finds it back.
    app->advance(100);
    app->service().setReachable(true);
    app->advance(QuestionHold::kResendPauseMs + 500);
    EXPECT_TRUE(screen().isTaken());
    // Attempts made while the service was unreachable are not recorded, so only the resend that
    // got through counts, even after the failed series above.
    EXPECT_EQ(count("question/9/take"), 1u);

    // A give-back that never gets through still lets the teacher leave.
    app->service().setReachable(false);
    app->tap("geriBtn");
    app->pressAlert("Çıkış");
    EXPECT_TRUE(
        app->waitForScene("sorularimListOgretmen", QuestionHold::kResendPauseMs * (QuestionHold::kResends + 1)));
    EXPECT_FALSE(app->state()["activity"].get<bool>());
}

TEST_F(Answering, TheBackKeyWhileThePickerIsOpenDoesNotAskToLeave)
{
    open(poolQuestion());
    take();
    app->tap("dersSecBtn");
    app->advance(400);
    // Makes sure the picker is really open, otherwise the back key would go to the screen and test
    // something else.
    ASSERT_EQ(app->state()["overlay"], "pickerDialog.pickerDialog");
    app->driver({{"cmd", "key"}, {"name", "back"}});
    app->advance(500);
    EXPECT_TRUE(app->alerts().empty());
    EXPECT_EQ(app->scene(), "soruCevaplaSayfa");
}

TEST_F(Answering, ValidationListsEveryMissingItemOnItsOwnLine)
{
    open(poolQuestion());
    take();
    app->tap("soruGonderBtn");
    ASSERT_EQ(app->alerts().size(), 1u);
    EXPECT_EQ(app->alerts()[0]["title"], "Hata");
    // The heading comes first, then one line for each missing item, the category before the
    // medium.
    EXPECT_EQ(app->alerts()[0]["message"], "Bu alanları boş bırakmayın\nKONU SEÇİMİ\nMEDYA YÜKLEYİN");
    app->pressAlert("Tamam");
    chooseCategory(2);
    EXPECT_EQ(app->find("cevapKonuText")["text"], "Denklemler");
    app->tap("soruGonderBtn");
    // Only the medium is left. Index 0 is the new alert, because the earlier one was dismissed
    // before sending again.
    EXPECT_EQ(app->alerts()[0]["message"], "Bu alanları boş bırakmayın\nMEDYA YÜKLEYİN");
    app->pressAlert("Tamam");

    // A recording that is gone from the temporary directory counts as no medium.
    recordVoice(3);
    // The screen still remembers the recording's name, so this shows that the file itself is
    // looked for at the moment of sending.
    std::filesystem::remove(app->tempDir() / "cevapSesi.wav");
    app->tap("soruGonderBtn");
    EXPECT_EQ(app->alerts()[0]["message"], "Bu alanları boş bırakmayın\nMEDYA YÜKLEYİN");
    EXPECT_EQ(count("question/answer/post"), 0u);
}

TEST_F(Answering, AnEmptyCategoryListSaysSoAndOneThatNeverArrivesDoesNothing)
{
    // An empty list is a real answer with nothing in it, so the tap explains itself. The second
    // half covers an answer that is no list at all.
    app->service().answer("class/lecture/16/category/list", nlohmann::json::array());
    open(poolQuestion());
    take();
    app->tap("dersSecBtn");
    ASSERT_EQ(app->alerts().size(), 1u);
    EXPECT_EQ(app->alerts()[0]["message"], "Des konuları henüz yüklenmedi.");
    app->pressAlert("Tamam");

    // The body is valid JSON, but a number and not a list. It must be in place before the next
    // take, because that is when the categories are asked for; hence the leaving and reopening.
    app->service().answerText("class/lecture/16/category/list", "404");
    app->tap("geriBtn");
    app->pressAlert("Çıkış");
    ASSERT_TRUE(app->waitForScene("sorularimListOgretmen"));
    open(poolQuestion());
    take();
    app->tap("dersSecBtn");
    app->advance(400);
    EXPECT_TRUE(app->alerts().empty());
    EXPECT_TRUE(app->state()["overlay"].is_null());
}

TEST_F(Answering, ANewVoiceAnswerIsSentAsOneMultipartRequestThenThePoolReloadsFromTheStart)
{
    open(poolQuestion());
    take();
    chooseCategory(1);
    recordVoice(12);
    EXPECT_TRUE(isShown(*app, "sesCerceve"));
    // Tapping the frame again opens the dialog on the recording.
    app->tap("fotoCerceve");
    app->advance(500);
    EXPECT_EQ(app->find("sesSayac")["text"], "00:12");
    app->tap("kapatBtn");
    app->advance(300);

    app->tap("soruGonderBtn");
    app->advance(300);
    const auto sent = app->requests("question/answer/post");
    ASSERT_EQ(sent.size(), 1u);
    // Names and order are compared exactly, so this also shows that an untouched note adds no
    // content part.
    EXPECT_EQ(partNames(sent[0]), (std::vector<std::string>{"answerSound", "catID", "questionID"}));
    const RecordedPart* sound = sent[0].part("answerSound");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->contentType, "sound/wav");
    EXPECT_EQ(sound->fileName, "cevapSesi.wav");
    // The part is as long as the file on disk, so the recording went out whole.
    EXPECT_EQ(sound->value.size(), std::filesystem::file_size(app->tempDir() / "cevapSesi.wav"));
    EXPECT_EQ(sent[0].part("catID")->value, "52");
    EXPECT_EQ(sent[0].part("questionID")->value, "9");

    ASSERT_EQ(app->alerts().size(), 1u);
    EXPECT_EQ(app->alerts()[0]["title"], "Tebrikler");
    EXPECT_EQ(app->alerts()[0]["message"], "Cevabınız gönderildi.");
    app->pressAlert("Tamam");
    ASSERT_TRUE(app->waitForScene("sorularimListOgretmen"));
    // The default is the opposite of what is expected, so a missing sahneReset fails the test and
    // does not pass by accident. A new answer hands over false, a saved edit true.
    EXPECT_EQ(poolShownWith.value("sahneReset", true), false);
    EXPECT_EQ(count("question/9/take/update/cancel"), 0u) << "an answered question is not given back";
}

TEST_F(Answering, ARefusedAnswerShowsTheFirstErrorAndKeepsEverything)
{
    // Replaces the default success, so the screen has to stay with everything the teacher entered
    // still in place.
    app->service().answer("question/answer/post", nlohmann::json{{"status", 0}, {"errors", {"Ayırma süresi doldu."}}});
    open(poolQuestion());
    take();
    chooseCategory(1);
    recordVoice(2);
    app->type("aciklamaText", "Dinleyin & not alın");
    app->driver({{"cmd", "blur"}});
    app->tap("soruGonderBtn");
    app->advance(300);
    ASSERT_EQ(app->alerts().size(), 1u);
    EXPECT_EQ(app->alerts()[0]["title"], "Uyarı");
    EXPECT_EQ(app->alerts()[0]["message"], "Ayırma süresi doldu.");
    const auto sent = app->requests("question/answer/post");
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_NE(sent[0].part("content"), nullptr);
    // The ampersand arrives as typed: the note goes into its multipart part without being escaped.
    EXPECT_EQ(sent[0].part("content")->value, "Dinleyin & not alın");
    app->pressAlert("Tamam");
    EXPECT_EQ(app->scene(), "soruCevaplaSayfa");
    EXPECT_TRUE(isShown(*app, "sesCerceve"));

    // Sent again as it was (a stalled upload is refused so too): the same recording, note and key.
    app->tap("soruGonderBtn");
    app->advance(300);
    const auto again = app->requests("question/answer/post");
    ASSERT_EQ(again.size(), 2u);
    // An unchanged resend keeps its key, which lets a service recognise a repeated request and not
    // store the answer twice.
    EXPECT_EQ(again[1].header("Idempotency-Key"), sent[0].header("Idempotency-Key"));
    ASSERT_NE(again[1].part("answerSound"), nullptr);
    EXPECT_EQ(again[1].part("answerSound")->value, sent[0].part("answerSound")->value);
    EXPECT_EQ(again[1].part("content")->value, "Dinleyin & not alın");
}

// An answered question opened for editing. cevapResimBilgi names the answer's medium and the
// directory it lies in, so a test has to write that file into tempDir before opening the screen.
// fileType decides whether it is shown as a sound or a photo.
nlohmann::json editParams(AppHarness& app, const std::string& fileType, const std::string& dosyaAdi)
{
    return {
        {"file", app.service().filesUrl() + "question/2026/12/q9.jpg"},
        {"content", ""},
        {"createdDateAgo", "2 gün önce"},
        {"status", "answered"},
        {"studentName", "Elif Yıldız"},
        {"answer", {{"answerID", "4"}, {"content", "Çözüm ekte"}, {"fileType", fileType}, {"like", {{"smileID", 5}}}}},
        {"questionID", "9"},
        {"edit", true},
        {"classLectureID", "16"},
        {"category", {{"name", "Sayılar"}, {"catID", "52"}}},
        {"cevapResimBilgi", {{"dosyaAdi", dosyaAdi}, {"dosyaYolu", app.tempDir().string()}}}};
}

TEST_F(Answering, AnEditThatChangesOnlyTheCategorySendsNoFilePart)
{
    writeSilentWav((app->tempDir() / "2026-12-a4.wav").string(), 3000);
    open(editParams(*app, "sound", "2026-12-a4.wav"));
    // An edit counts as taken from the start: the teacher already owns the answer, and no
    // confirmation comes first.
    EXPECT_TRUE(screen().isTaken());
    EXPECT_TRUE(isShown(*app, "sesCerceve"));
    EXPECT_EQ(app->find("soruGonderBtn")["text"], "Kaydet");
    EXPECT_EQ(app->find("cevapKonuText")["text"], "Sayılar");
    EXPECT_EQ(app->driver({{"cmd", "field"}, {"id", "aciklamaText"}})["text"], "Çözüm ekte");
    // Opening the edit also copies the rating and the answer's id from the nested answer object
    // into the globals.
    EXPECT_EQ(globalVars().secilenSmileyID, 5);
    EXPECT_EQ(globalVars().secilenCevapID, "4");
    chooseCategory(2);
    app->tap("soruGonderBtn");
    app->advance(300);
    const auto sent = app->requests("question/answer/edit");
    ASSERT_EQ(sent.size(), 1u);
    // The unchanged recording is left out and stays as the service has it. The note is sent even
    // though it was not touched, as it came filled in with the old text.
    EXPECT_EQ(partNames(sent[0]), (std::vector<std::string>{"catID", "questionID", "answerID", "content"}));
    EXPECT_EQ(sent[0].part("catID")->value, "53");
    EXPECT_EQ(sent[0].part("answerID")->value, "4");
    app->pressAlert("Tamam");
    ASSERT_TRUE(app->waitForScene("sorularimListOgretmen"));
    EXPECT_EQ(poolShownWith.value("sahneReset", false), true);
}

TEST_F(Answering, AnAnswerPhotoTurnedInThePreviewIsSentTurnedAndTheCachedOneStays)
{
    const std::string cached = (app->tempDir() / "2026-12-cevap.jpg").string();
    // Landscape on purpose: one turn makes it portrait, so width against height is enough to tell
    // whether the turn was sent.
    writeJpeg(cached, 800, 600);
    const auto before = std::filesystem::file_size(cached);
    open(editParams(*app, "image", "2026-12-cevap.jpg"));
    app->tap("fotoCerceve");
    ASSERT_TRUE(app->waitForScene("questionImageShowcase"));
    app->tap("dondurBtn");
    app->tap("onizlemeGeriBtn");
    ASSERT_TRUE(app->waitForScene("soruCevaplaSayfa"));
    app->advance(300);
    app->tap("soruGonderBtn");
    app->advance(300);
    const auto sent = app->requests("question/answer/edit");
    ASSERT_EQ(sent.size(), 1u);
    const RecordedPart* photo = sent[0].part("answerPhoto");
    ASSERT_NE(photo, nullptr) << "a changed photo goes with the edit";
    const std::string upload = (app->tempDir() / "sent.jpg").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the size is read from the file.
    std::ofstream(upload, std::ios::binary) << photo->value;
    const auto size = app->platform().images->sizeOf(upload);
    ASSERT_TRUE(size);
    // Compares the sides and not exact numbers, so the check holds even if the photo is scaled for
    // sending.
    EXPECT_LT(size->width, size->height) << "sent as turned: portrait";
    EXPECT_EQ(std::filesystem::file_size(cached), before) << "the service's file in the cache is left alone";
}

TEST_F(Answering, LeavingAnEditWithCikisSendsNothingAndRestoresTheMediaName)
{
    writeSilentWav((app->tempDir() / "2026-12-a4.wav").string(), 3000);
    open(editParams(*app, "sound", "2026-12-a4.wav"));
    (*globalVars().cevapResimBilgi)["dosyaAdi"] = "soruResmi3.jpg"; // as a replaced photo would
    app->tap("geriBtn");
    app->pressAlert("Çıkış");
    // An edit is left towards the question's detail screen, while a question from the pool goes
    // back to the list. Nothing was reserved, so no give-back is sent either.
    ASSERT_TRUE(app->waitForScene("soruDetaySayfa"));
    EXPECT_EQ(app->requests().size(), 0u);
    // The name is put back on leaving, so the detail screen finds the medium the service still has
    // and not the abandoned replacement.
    EXPECT_EQ((*globalVars().cevapResimBilgi)["dosyaAdi"], "2026-12-a4.wav");
}

TEST_F(Answering, ThePhotoOpensTheViewerAndTheScreenWaitsForItsReturn)
{
    open(poolQuestion());
    app->tap("zoomSayfaGit");
    app->advance(400);
    EXPECT_EQ(app->state()["overlay"], "imageViewer");
    EXPECT_TRUE(isShown(*app, "imageViewerImage"));
    // Read as the dialog "Fotoğraf" holding the photo alone: the black backdrop is no control.
    const auto nodes = readScene(*app);
    EXPECT_EQ(unnamedControls(nodes), std::vector<std::string>{});
    // The backdrop must not appear among the nodes at all, since a screen reader would otherwise
    // stop on an element that says nothing.
    EXPECT_EQ(nodeWithId(nodes, "imageViewerBackdrop"), nullptr);
    const AccessibleNode* photo = nodeWithId(nodes, "imageViewerImage");
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->name, "Fotoğrafı yakınlaştır");
    ASSERT_NE(photo->dialog, nullptr);
    EXPECT_EQ(photo->dialog->accessible().name, "Fotoğraf");
    app->driver({{"cmd", "key"}, {"name", "back"}});
    app->advance(600);
    EXPECT_TRUE(app->state()["overlay"].is_null());
    EXPECT_EQ(app->scene(), "soruCevaplaSayfa") << "the back key closed the viewer only";
    // The screen ignores input while the viewer is open. This tap shows that it was switched on
    // again, since the confirmation appears.
    app->tap("cevapBtn");
    EXPECT_EQ(app->alerts().size(), 1u) << "active again after the viewer's return";
}

TEST_F(Answering, AQuestionWithoutANoteHasNoNoteBox)
{
    open(poolQuestion(""));
    const auto texts = app->driver({{"cmd", "texts"}})["texts"];
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Elif Yıldız"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "5 dakika önce"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Denklemi çözemedim."), texts.end());
    // The counter-check: the same search finds the note when there is one, so its absence above is
    // not down to a wrong search text.
    open(poolQuestion());
    const auto withNote = app->driver({{"cmd", "texts"}})["texts"];
    EXPECT_NE(std::find(withNote.begin(), withNote.end(), "Denklemi çözemedim."), withNote.end());
}

// Sends every file of the JSON parsing suite as the body of a successful HTTP answer. Whether a
// body is broken JSON or valid JSON of the wrong shape, the question must stay untaken and the
// waiting indicator must go away.
TEST_F(Answering, MalformedTakeAnswersChangeNothing)
{
    for (const auto& entry : std::filesystem::directory_iterator(KV_TEST_DATA_DIR "/jsontestsuite/test_parsing")) {
        // Read as binary so that odd bytes and line ends reach the parser unchanged.
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses keep the compiler from reading this line as a function
        // declaration.
        const std::string body((std::istreambuf_iterator<char>(in)), {});
        // The body is captured by value, because the service runs the handler later, when the take
        // request arrives.
        app->service().answer("question/9/take", [body](const RecordedRequest&) { return CannedAnswer{200, body}; });
        open(poolQuestion());
        app->tap("cevapBtn");
        app->pressAlert("Evet");
        app->advance(100);
        EXPECT_FALSE(screen().isTaken()) << entry.path().filename();
        EXPECT_FALSE(app->state()["activity"].get<bool>());
        // The number of alerts is left open here. They are all dismissed, since an open alert
        // would cover the back button.
        for (std::size_t i = app->alerts().size(); i > 0; --i)
            app->pressAlert("Tamam");
        // Leaving without a confirmation is a further sign that nothing was taken, and it discards
        // the screen so the next body meets a fresh one.
        app->tap("geriBtn");
        ASSERT_TRUE(app->waitForScene("sorularimListOgretmen"));
    }
}

} // namespace
} // namespace kv::test
