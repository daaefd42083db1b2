/*
 * Tests the question detail screen, with the question on one page and its answer on the other, for
 * students and teachers. A test calls start() for an app, shapes a record with question(), opens
 * it and moves to the answer with toAnswerTab(). Outcomes are read from the visible objects, the
 * shared globalVars(), the recorded requests and the screen object behind detail(). Changes to the
 * record and scripted service answers have to be in place before the step that uses them. Tests
 * that loop over cases reset the app before starting the next one.
 */
#include "tests/screens/detail/detailFixture.h"

#include "screens/detail/voicePlayer.h"
#include "ui/imageViewer.h"

#include <cstdlib>

namespace kv::test {
namespace {

TEST_F(DetailTest, QuestionPageShowsPhotoStudentAndNoteAndBothFilesComeOnceOnly)
{
    start();
    open(question());
    EXPECT_TRUE(app->isShown("zoomSayfaGit"));
    // The loading picture has to give way once the photo has arrived.
    EXPECT_FALSE(app->isShown("soruYukleniyor"));
    EXPECT_TRUE(app->showsText("Ayşe Yılmaz"));
    EXPECT_TRUE(app->showsText("2 saat önce"));
    EXPECT_EQ(app->analyticsScreens().back(), "/soruDetay");
    // The photo fills the card's width with its aspect kept: 600 x 800 on a 654-wide card.
    const auto bounds = app->find("zoomSayfaGit")["bounds"];
    // 720 / 1.1 is about 654.5, and 654.5 * 800 / 600 gives a height of about 872.7; half a unit
    // of rounding is allowed.
    EXPECT_NEAR(bounds[2].get<double>(), 720 / 1.1, 0.5);
    EXPECT_NEAR(bounds[3].get<double>(), 720 / 1.1 * 800 / 600, 0.5);
    // The note lies under the card: the page scrolls to it.
    app->driver({{"cmd", "drag"}, {"id", "zoomSayfaGit"}, {"dy", -400}, {"ms", 400}});
    // Lets the scrolling come to rest before the note is looked for.
    app->advance(1000);
    // Pictures are written only when KV_SCREENSHOTS names a directory; the checks do not depend on
    // it.
    if (const char* shots = std::getenv("KV_SCREENSHOTS"))
        app->driver({{"cmd", "screenshot"}, {"path", std::string(shots) + "/detail-question.png"}});
    EXPECT_TRUE(app->showsText("Bu soruyu çözemedim, yardım eder misiniz?"));

    // A second visit shows both files from the temporary directory, without a download.
    app->tap("geriBtn");
    ASSERT_TRUE(app->waitForScene("sorularimList"));
    ASSERT_TRUE(app->openScreen("soruDetaySayfa", question()));
    EXPECT_TRUE(app->isShown("zoomSayfaGit"));
    // The count covers both visits. The answer's file is fetched as well, although the answer page
    // is never opened here.
    EXPECT_EQ(downloads("soru1.jpg"), 1u);
    EXPECT_EQ(downloads("cevap1.jpg"), 1u);
}

TEST_F(DetailTest, WaitingQuestionShowsTheWaitingTextsAndNoControls)
{
    for (const char* status : {"waiting", "solving"}) {
        start();
        open(question(status));
        toAnswerTab();
        EXPECT_TRUE(app->showsText("HENÜZ BİR CEVAP YOK")) << status;
        EXPECT_TRUE(app->showsText("YOĞUNLUKTAN DOLAYI BAZEN NORMALDEN BİRAZ DAHA UZUN SÜREBİLİYOR"));
        // Asks whether the objects exist at all, which is stricter than isShown(): a waiting
        // question must not even have them hidden.
        for (const char* id : {"smiley0", "smiley2", "sikayetEtBtn", "editBtn", "cevapYukleniyor"})
            EXPECT_FALSE(app->find(id)["found"].get<bool>()) << id;
        // Ends this app before the next status starts its own.
        app.reset();
    }
}

TEST_F(DetailTest, StudentSeesOneFaceAndTheReportButtonOnAPhotoAnswer)
{
    start();
    open(question());
    toAnswerTab();
    EXPECT_TRUE(app->isShown("cevapZoomSayfaGit"));
    EXPECT_FALSE(app->isShown("zoomSayfaGit")); // the question page slid off to the left
    EXPECT_TRUE(app->showsText("Ahmet Kaya"));
    EXPECT_TRUE(app->showsText("Önce paydaları eşitle."));
    EXPECT_TRUE(app->isShown("sikayetEtBtn"));
    EXPECT_FALSE(app->find("editBtn")["found"].get<bool>());
    // While folded, only the chosen face shows, here face 2; the other five must be hidden.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(app->isShown("smiley" + std::to_string(k)), k == 2) << k;
    EXPECT_EQ(globalVars().secilenSmileyID, 2);
    EXPECT_EQ(globalVars().secilenCevapID, "5");
    if (const char* shots = std::getenv("KV_SCREENSHOTS"))
        app->driver({{"cmd", "screenshot"}, {"path", std::string(shots) + "/detail-answer.png"}});
    // The pointer may be empty, so the test stops here rather than reading through it on the next
    // line.
    ASSERT_TRUE(globalVars().cevapResimBilgi);
    // The local name comes from the part of the address after "answer/", with "/" turned into "-":
    // 2026/12/cevap1.jpg becomes 2026-12-cevap1.jpg.
    EXPECT_EQ((*globalVars().cevapResimBilgi)["dosyaAdi"], "2026-12-cevap1.jpg");
}

TEST_F(DetailTest, EachChoiceOfAFaceIsSentOnceAndLandsInTheListsRecord)
{
    start();
    app->service().answer("question/answer/like", {{"status", 1}, {"message", "Puanınız kaydedildi."}});
    // The test and globalVars() share this one record, standing in for the list's. What the screen
    // writes into it can therefore be read through listRecord.
    auto listRecord = std::make_shared<nlohmann::json>(question()["answer"]);
    globalVars().soruDetayCevap = listRecord;
    open(question());
    toAnswerTab();

    // The face that shows while the row is folded, and so the one to tap to unfold it.
    int shown = 2;
    // Choosing takes two taps: the first on the visible face unfolds all six, the second picks one
    // and folds them again. Each tap gets 250 ms for the movement, and shown is updated so that
    // the next call taps the right face.
    const auto choose = [&](int face) {
        app->tap("smiley" + std::to_string(shown));
        app->advance(250);
        for (int k = 0; k < 6; ++k)
            EXPECT_TRUE(app->isShown("smiley" + std::to_string(k))) << k;
        app->tap("smiley" + std::to_string(face));
        app->advance(250);
        shown = face;
    };
    choose(4);
    auto likes = app->requests("question/answer/like");
    ASSERT_EQ(likes.size(), 1u);
    EXPECT_EQ(likes[0].body, "answerID=5&smileID=4");
    EXPECT_EQ((*listRecord)["like"]["smileID"], 4);
    EXPECT_EQ(globalVars().secilenSmileyID, 4);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(app->isShown("smiley" + std::to_string(k)), k == 4) << k;

    choose(4); // the same face again: sent again
    choose(0); // the first face like any other
    likes = app->requests("question/answer/like");
    // The list of requests runs from the start of the test, so index 0 is the choice checked above
    // and the two new ones follow it.
    ASSERT_EQ(likes.size(), 3u);
    EXPECT_EQ(likes[1].formValue("smileID"), "4");
    EXPECT_EQ(likes[2].formValue("smileID"), "0");
    // Zero is a real face and must be stored like the others, not taken for a missing choice.
    EXPECT_EQ((*listRecord)["like"]["smileID"], 0);
    EXPECT_FALSE(app->state()["activity"].get<bool>());
}

TEST_F(DetailTest, AFaceChosenHereShowsWhenTheListOpensTheSameRowAgainWithoutAReload)
{
    start();
    app->service().answer("question/answer/like", {{"status", 1}, {"message", "Puanınız kaydedildi."}});
    app->service().answerText("question/my/answered/class/lecture/list", "404");
    // This row is what the list service returns, so it also carries the student and lecture data
    // beside the question.
    nlohmann::json row = question();
    row["studentData"] = {{"name", "Ayşe Yılmaz"}};
    row["lecture"] = {{"lectureName", "Matematik"}, {"colors", "40,183,175"}};
    // Only the request that starts at 0 gets the row, and later ones get an empty page, so the
    // list cannot show it twice. A request without a start counts as the first. The row is
    // captured by value and keeps its original face throughout the test.
    app->service().answer("question/my/list", [row](const RecordedRequest& r) {
        const bool first = r.formValue("start").value_or("0") == "0";
        const nlohmann::json rows = first ? nlohmann::json::array({row}) : nlohmann::json::array();
        return CannedAnswer{200, nlohmann::json{{"status", 1}, {"data", rows}, {"recordsFiltered", "1"}}.dump()};
    });
    // Set before the list opens, since the screen is not told its type in any other way here.
    globalVars().sayfaTipi = "answered";
    ASSERT_TRUE(app->openScreen("sorularimList"));
    app->advance(500);

    app->tap("soru-77");
    ASSERT_TRUE(app->waitForScene("soruDetaySayfa"));
    app->advance(700);
    toAnswerTab();
    app->tap("smiley2");
    app->advance(250);
    app->tap("smiley4");
    app->advance(250);
    app->tap("geriBtn");
    ASSERT_TRUE(app->waitForScene("sorularimList"));

    app->tap("soru-77");
    ASSERT_TRUE(app->waitForScene("soruDetaySayfa"));
    app->advance(700);
    toAnswerTab();
    // The scripted row still carries the old face, so face 4 can only come from the record that
    // the list kept in memory.
    EXPECT_TRUE(app->isShown("smiley4"));
    EXPECT_FALSE(app->isShown("smiley2"));
    // Counted before going back, so that any reload on the return would show as a difference.
    const auto pages = app->requests("question/my/list").size();
    app->tap("geriBtn");
    ASSERT_TRUE(app->waitForScene("sorularimList"));
    EXPECT_EQ(app->requests("question/my/list").size(), pages); // the kept list, not reloaded
}

TEST_F(DetailTest, ATouchOnThePageFoldsTheFacesWithoutARequest)
{
    start();
    open(question());
    toAnswerTab();
    app->tap("smiley2");
    app->advance(250);
    // Makes sure the faces really unfolded; otherwise the folded state checked below would prove
    // nothing.
    ASSERT_TRUE(app->isShown("smiley5"));
    app->touchAt(360, 1200); // the page below the card
    app->advance(250);
    // Face 2 is still the chosen one, because folding is not a choice.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(app->isShown("smiley" + std::to_string(k)), k == 2) << k;
    EXPECT_TRUE(app->requests("question/answer/like").empty());
}

TEST_F(DetailTest, PhotoTapOpensTheViewerAndADragScrollsInstead)
{
    start();
    open(question());
    app->driver({{"cmd", "drag"}, {"id", "zoomSayfaGit"}, {"dy", -200}, {"ms", 300}});
    app->advance(500);
    // The drag began on the photo, yet no overlay may be open: the movement belongs to the page's
    // scrolling.
    EXPECT_EQ(platform().screens->overlayName(), "");

    app->tap("zoomSayfaGit");
    app->advance(400);
    EXPECT_EQ(platform().screens->overlayName(), kImageViewer);
    // The screen under the viewer goes inactive and must become active again once the viewer is
    // closed.
    EXPECT_FALSE(detail()->isActive());
    // The tap also leaves its id in the recorded trail of actions.
    EXPECT_NE(globals().actions.getActions().find("zoomSayfaGit"), std::string::npos);
    app->key("back");
    app->advance(500);
    EXPECT_EQ(platform().screens->overlayName(), "");
    EXPECT_TRUE(detail()->isActive());
    EXPECT_EQ(app->scene(), "soruDetaySayfa"); // the back key closed the viewer only
}

TEST_F(DetailTest, VoiceAnswerPlaysPausesStopsAndStartsAgainFromTheBeginning)
{
    start();
    open(question("answered", "sound"));
    toAnswerTab();
    EXPECT_FALSE(app->find("cevapZoomSayfaGit")["found"].get<bool>()); // a voice answer never zooms
    // This asks what the device is playing, while voicePlayer()->state() tells what the screen
    // believes. The test checks both so that they cannot drift apart.
    const auto sound = [&] { return app->driver({{"cmd", "sound"}}); };
    ASSERT_NE(detail()->voicePlayer(), nullptr);
    const auto time = [&] { return app->find("sesSure").value("text", ""); };
    // The filled part's width over the whole bar's width: 0 is an empty bar and 1 a full one.
    const auto barShare = [&] {
        return app->find("sesCubukDolu")["bounds"][2].get<double>() / app->find("sesCubuk")["bounds"][2].get<double>();
    };
    EXPECT_EQ(time(), "0:00 / 0:03") << "the length, read from the recording, before it plays";
    app->tap("sesDinleBtn");
    if (const char* shots = std::getenv("KV_SCREENSHOTS"))
        app->driver({{"cmd", "screenshot"}, {"path", std::string(shots) + "/detail-sound.png"}});
    EXPECT_EQ(sound()["playing"], "2026-12-ses1.wav");
    EXPECT_EQ(detail()->voicePlayer()->state(), VoicePlayer::State::Playing);
    app->advance(1000);
    app->tap("sesDinleBtn");
    EXPECT_TRUE(sound()["paused"].get<bool>());
    EXPECT_EQ(detail()->voicePlayer()->state(), VoicePlayer::State::Paused);
    EXPECT_EQ(time(), "0:01 / 0:03");
    const double pausedShare = barShare();
    // One second of three is about 0.333, so the share lies just above the lower bound.
    EXPECT_GT(pausedShare, 0.33);
    EXPECT_LT(pausedShare, 0.66);
    app->advance(1500);
    EXPECT_EQ(time(), "0:01 / 0:03") << "a paused recording's time stands still";
    app->tap("stopBtn");
    EXPECT_EQ(time(), "0:00 / 0:03");
    EXPECT_DOUBLE_EQ(barShare(), 0);
    EXPECT_TRUE(sound()["playing"].is_null());
    EXPECT_EQ(detail()->voicePlayer()->state(), VoicePlayer::State::Stopped);
    // From the beginning: the whole three seconds play again before the end notice.
    app->tap("sesDinleBtn");
    // 2.5 of 3 seconds. Had the recording resumed at the one second where it was paused, only two
    // would have remained and it would have ended by now.
    app->advance(2500);
    EXPECT_EQ(detail()->voicePlayer()->state(), VoicePlayer::State::Playing);
    // Whole seconds are shown rounded down, so 2.5 reads as 0:02.
    EXPECT_EQ(time(), "0:02 / 0:03");
    // 3.2 seconds in total, past the end of the recording; the player must stop without a tap.
    app->advance(700);
    EXPECT_EQ(detail()->voicePlayer()->state(), VoicePlayer::State::Stopped);
    EXPECT_TRUE(sound()["playing"].is_null());
    const std::string trail = globals().actions.getActions();
    EXPECT_NE(trail.find("sesDinleBtn"), std::string::npos);
    EXPECT_NE(trail.find("stopBtn"), std::string::npos);
}

TEST_F(DetailTest, ASoundThatCannotBePlayedShowsNoPlayingState)
{
    start();
    // Only the file address is changed; the record still says sound, so the page builds its player
    // and the failure comes at the tap.
    nlohmann::json q = question("answered", "sound");
    q["answer"]["file"] = fileUrl("answer/2026/12/cevap1.jpg"); // a picture where a recording was promised
    open(q);
    toAnswerTab();
    app->tap("sesDinleBtn");
    // Neither the player nor the device may claim to be playing.
    EXPECT_EQ(detail()->voicePlayer()->state(), VoicePlayer::State::Stopped);
    EXPECT_TRUE(app->driver({{"cmd", "sound"}})["playing"].is_null());
    EXPECT_TRUE(app->isShown("sikayetEtBtn")); // the rest of the page works
}

TEST_F(DetailTest, LeavingWhilePlayingStopsTheRecording)
{
    start();
    open(question("answered", "sound"));
    toAnswerTab();
    app->tap("sesDinleBtn");
    // The recording must really be running first, or the silence checked after the key would mean
    // nothing.
    ASSERT_FALSE(app->driver({{"cmd", "sound"}})["playing"].is_null());
    app->key("back");
    // Checked directly after the key, before waiting for the list: the sound stops on leaving, not
    // at the end of the transition.
    EXPECT_TRUE(app->driver({{"cmd", "sound"}})["playing"].is_null());
    EXPECT_TRUE(app->waitForScene("sorularimList"));
}

TEST_F(DetailTest, ReportOverlayTakesTheBackKeyThenTheNextOneLeaves)
{
    start();
    open(question());
    toAnswerTab();
    app->tap("sikayetEtBtn");
    app->advance(400);
    EXPECT_TRUE(detail()->isReportOpen());
    // The report is an overlay on top of the page, so the scene underneath stays the same while it
    // is open.
    EXPECT_EQ(platform().screens->overlayName(), "sorunBildirDialog.sorunBildirDialog");
    app->key("deleteBack"); // closes the dialog on every platform
    app->advance(100);
    EXPECT_EQ(platform().screens->overlayName(), "");
    EXPECT_FALSE(detail()->isReportOpen());
    EXPECT_EQ(app->scene(), "soruDetaySayfa");
    // With the overlay gone, the same kind of key now reaches the page itself and leaves it.
    app->key("back");
    EXPECT_TRUE(app->waitForScene("sorularimList"));
}

TEST_F(DetailTest, TeacherEditsFromTheKeptScreenAndComesBackToItAsItWas)
{
    // Started with "2", the app runs for a teacher, who gets the edit button instead of the faces
    // and the report button.
    start("2");
    open(question());
    toAnswerTab();
    for (const char* id : {"smiley0", "smiley2", "sikayetEtBtn"})
        EXPECT_FALSE(app->isShown(id)) << id;
    app->tap("editBtn");
    EXPECT_EQ(app->topAlert()["title"], "Uyarı!");
    EXPECT_EQ(app->topAlert()["message"], "Bu soruyu düzenlemek istediğinize emin misiniz?");
    EXPECT_EQ(app->topAlert()["buttons"], nlohmann::json::array({"Düzenle", "İptal"}));
    app->pressAlert("İptal");
    EXPECT_EQ(app->scene(), "soruDetaySayfa");

    // Remembered only to compare addresses later; the same address means that the screen was not
    // built again.
    SoruDetaySayfa* kept = detail();
    app->tap("editBtn");
    app->pressAlert("Düzenle");
    ASSERT_TRUE(app->waitForScene("soruCevaplaSayfa"));
    EXPECT_EQ(detail(), kept); // kept in memory
    // Back from an edit that was not sent: the same screen, still on its answer page.
    platform().screens->gotoScreen("soruDetaySayfa", {Effect::SlideFromLeft, 400, nlohmann::json::object()});
    ASSERT_TRUE(app->waitForScene("soruDetaySayfa"));
    EXPECT_EQ(detail(), kept);
    EXPECT_TRUE(app->isShown("cevapZoomSayfaGit"));
    // Leaving now is for good.
    app->tap("geriBtn");
    ASSERT_TRUE(app->waitForScene("sorularimListOgretmen"));
    app->advance(100);
    // The screen has been destroyed by now, so kept points to nothing and must not be used after
    // this.
    EXPECT_EQ(detail(), nullptr);
}

TEST_F(DetailTest, AMalformedAnswerLeavesTheLoadingPictureAndNoControls)
{
    // The text names the case in failure messages, and edit breaks one part of a good record. It
    // is a std::function because some of the lambdas capture the fixture, which a plain function
    // pointer could not hold.
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
    } cases[] = {
        {"no file", [](nlohmann::json& q) { q["answer"]["file"] = ""; }},
        {"no marker", [this](nlohmann::json& q) { q["answer"]["file"] = fileUrl("cevaplar/x.jpg"); }},
        {"unknown type", [](nlohmann::json& q) { q["answer"]["fileType"] = "video"; }},
        {"not an image", [this](nlohmann::json& q) { q["answer"]["file"] = fileUrl("answer/2026/12/ses1.wav"); }},
        {"a record of another shape",
         [](nlohmann::json& q) {
             // Fields of the wrong JSON type, such as a number where the file address is otherwise
             // text. Reading them must not throw out of the screen.
             q["answer"]["teacherData"] = 7;
             q["answer"]["like"] = "x";
             q["answer"]["file"] = 3;
         }},
    };
    for (const auto& c : cases) {
        start();
        nlohmann::json q = question();
        c.edit(q);
        open(q);
        toAnswerTab();
        // With nothing usable to show, the loading picture stays in place of the answer.
        EXPECT_TRUE(app->isShown("cevapYukleniyor")) << c.what;
        for (const char* id : {"smiley2", "sikayetEtBtn", "cevapZoomSayfaGit"})
            EXPECT_FALSE(app->isShown(id)) << c.what << " " << id;
        // The question page has slid out of view, so this asks for its existence rather than its
        // visibility.
        EXPECT_TRUE(app->find("zoomSayfaGit")["found"].get<bool>()) << c.what; // the question page is unharmed
        app.reset();
    }
}

TEST_F(DetailTest, ADownloadThatArrivesAfterLeavingIsIgnored)
{
    start();
    ASSERT_TRUE(app->openScreen("soruDetaySayfa", question("answered", "sound")));
    // Gone before the downloads were answered; the new visit of the list is undisturbed.
    platform().screens->gotoScreen("sorularimList", {Effect::None, 0, nlohmann::json::object()});
    // Long enough for the late answers to arrive while the list is already showing.
    app->advance(700);
    EXPECT_EQ(app->scene(), "sorularimList");
    EXPECT_FALSE(app->find("sesDinleBtn")["found"].get<bool>());
}

} // namespace
} // namespace kv::test
