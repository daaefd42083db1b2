// The new-question screen and the photo preview in the real app on the headless backend: validation, the
// note's byte limit, the multipart upload, the way out, and the photo's trip through the preview.
#include "app/globals.h"
#include "screens/questions/newQuestionPage.h"
#include "tests/screens/questions/questionsFixture.h"
#include "tests/support/accessibleScene.h"
#include "tests/support/testPhotos.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kv::test {
namespace {

// Walks the new-question screen and the photo preview through a student's steps and checks the
// alerts, the files in the temporary directory and the multipart request that reaches the scripted
// service. SetUp opens the screen for a student of class 4 with two lectures, and the helpers
// choose a lecture or answer the camera through the driver. A captured photo becomes a numbered
// file, soruResmiN.jpg, where N is the global cacheResimID. Turning, cutting and replacing in the
// preview move on to a new number, and the question screen picks the photo up again by these
// globals when it is rebuilt.
std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Each test begins on an open new-question screen with the lectures loaded and neither lecture nor
// photo chosen.
class NewQuestion : public testing::Test {
protected:
    void SetUp() override
    {
        // The class in the home's metadata decides which lecture list is asked for, so classID 4
        // here has to match the path class/4/lecture/list below.
        app = startHome("3", [](nlohmann::json& meta) {
            meta["class"] = {{"classID", "4"}, {"className", "8. Sınıf"}};
        });
        // One lecture id is the string "16" and the other the number 17, so the tests cover both
        // forms. Either must be sent as plain text.
        app->service().answer(
            "class/4/lecture/list",
            nlohmann::json::parse(
                R"([{"lectureName":"Matematik","classLectureID":"16"},{"lectureName":"Fen Bilimleri","classLectureID":17}])"));
        // Set before the screen opens, so that it is built for a student.
        globalVars().statu = "ogrenci";
        ASSERT_TRUE(app->openScreen(NewQuestionPage::kName));
        app->advance(100);
    }

    // Where the test's camera finds its pictures: inside this harness's own folder, since every test
    // runs in a process of its own at the same time as the others, and a shared folder would let one
    // test read another's p.jpg half written.
    std::filesystem::path cameraDir()
    {
        const auto dir = app->dataDir().parent_path() / "camera";
        std::filesystem::create_directories(dir);
        return dir;
    }
    // Makes a JPEG of the given size and returns its path for use as a camera source. Using a name
    // twice in one test writes over the earlier picture.
    std::string photo(const std::string& name, int w, int h) { return writeJpeg((cameraDir() / name).string(), w, h); }

    // Entries count from 1 and follow the service's order directly: 1 is Matematik, 2 is Fen
    // Bilimleri. The waits cover the picker's opening and closing.
    void chooseLecture(int n)
    {
        app->tap("dersSecBtn");
        app->advance(400);
        app->tap("pickerItem-" + std::to_string(n));
        app->advance(600);
    }

    // The source choice from the frame (or the preview's button), then the camera's answer.
    void capture(const std::string& from, const nlohmann::json& answer)
    {
        app->tap(from);
        ASSERT_EQ(app->topAlert().value("title", ""), "Fotoğraf Yükle");
        app->pressAlert("Kameradan");
        ASSERT_TRUE(app->state()["capture"].is_object());
        app->driver(answer);
        app->advance(100);
    }
    // The source is a path the simulated camera hands back as its picture. The starting point is
    // the frame unless the preview's button is named.
    void takePhoto(const std::string& source, const std::string& from = "fotoCerceve")
    {
        capture(from, {{"cmd", "camera"}, {"result", "completed"}, {"source", source}});
    }
    void cancelPhoto(const std::string& from) { capture(from, {{"cmd", "camera"}, {"result", "cancelled"}}); }

    // The picture object exists only while a photo is in the frame, so finding its id is enough.
    bool frameHoldsPhoto() { return app->find("fotoCerceveResim").value("found", false); }

    std::unique_ptr<AppHarness> app;
};

TEST_F(NewQuestion, ValidationListsEachMissingItemOnItsOwnLine)
{
    app->tap("soruGonderBtn");
    EXPECT_EQ(app->topAlert().value("title", ""), "Hata");
    // The missing items follow the heading in a fixed order, lecture first, with a line break
    // before each.
    EXPECT_EQ(app->topAlert().value("message", ""), "Bu alanları boş bırakmayın\nDERS SEÇİMİ\nFOTOĞRAF YÜKLEYİN");
    app->pressAlert("Tamam");

    chooseLecture(1);
    EXPECT_EQ(app->text("dersSecText"), "Matematik");
    app->tap("soruGonderBtn");
    EXPECT_EQ(app->topAlert().value("message", ""), "Bu alanları boş bırakmayın\nFOTOĞRAF YÜKLEYİN");
    // A failed validation must stop before anything is sent.
    EXPECT_TRUE(app->requests("question/post").empty());
}

TEST_F(NewQuestion, NoteIsCutTo500BytesNeverInsideALetter)
{
    // The limit counts bytes, not letters. "ş" takes two bytes, so 300 of them are 600 bytes and
    // 250 remain, which is exactly 500. These strings are built in loops because the std::string
    // fill constructor repeats a single char.
    struct Case {
        std::string typed, kept;
    } cases[] = {
        {std::string(600, 'a'), std::string(500, 'a')},
        {[] {
             std::string s;
             for (int i = 0; i < 300; ++i)
                 s += "ş";
             return s;
         }(),
         [] {
             std::string s;
             for (int i = 0; i < 250; ++i)
                 s += "ş";
             return s;
         }()},
    };
    for (const auto& c : cases) {
        // Pasting delivers the text in one piece, and clear removes what the previous case left in
        // the field.
        app->driver({{"cmd", "type"}, {"id", "aciklamaText"}, {"text", c.typed}, {"paste", true}, {"clear", true}});
        EXPECT_EQ(app->fieldText("aciklamaText"), c.kept);
    }
}

TEST_F(NewQuestion, SendPostsPhotoLectureAndNoteInOrderAndGoesHome)
{
    app->service().answer("question/post", nlohmann::json{{"status", 1}, {"message", "Sorunuz gönderildi."}});
    chooseLecture(2);
    // At 800 by 600 the photo is above the upload size, so it is sent as a new file, question.jpg,
    // and not under its capture name.
    takePhoto(photo("big.jpg", 800, 600));
    ASSERT_TRUE(frameHoldsPhoto());
    // Letters of more than one byte and the characters & = % would need escaping in a URL-encoded
    // form. Here they must arrive byte for byte.
    const std::string note = "Üçgenin iç açıları toplamı kaç derece? ğüşıöç & = %";
    app->fill("aciklamaText", note);
    app->tap("soruGonderBtn");
    // Read before time advances, while the request is still under way, so the busy sign must
    // already be up.
    EXPECT_TRUE(app->state().value("activity", false));
    app->advance(100);

    const auto posts = app->requests("question/post");
    ASSERT_EQ(posts.size(), 1u);
    const auto parts = posts[0].parts;
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name, "questionPhoto");
    EXPECT_EQ(parts[0].fileName, "question.jpg");
    EXPECT_EQ(parts[0].contentType, "image/jpeg");
    EXPECT_EQ(parts[0].value, bytesOf((app->tempDir() / "question.jpg").string()));
    EXPECT_EQ(parts[1].name, "classLectureID");
    // The service sent this id as a number, and it goes back as text.
    EXPECT_EQ(parts[1].value, "17");
    EXPECT_EQ(parts[2].name, "content");
    EXPECT_EQ(parts[2].value, note);
    EXPECT_EQ(posts[0].header("Auth"), "tok-handshake");
    // The request carries the current token alone.
    EXPECT_FALSE(posts[0].header("oldToken"));

    EXPECT_FALSE(app->state().value("activity", true));
    EXPECT_EQ(app->topAlert().value("title", ""), "Tebrikler");
    EXPECT_EQ(app->topAlert().value("message", ""), "Sorunuz gönderildi.");
    // A value as if left by the preview. Leaving for the home must empty it, or the next new
    // question could begin in the state of this one.
    globalVars().sayfa = "questionImageShowcase";
    app->pressAlert("Tamam");
    EXPECT_TRUE(app->waitForScene("homePage"));
    EXPECT_EQ(globalVars().sayfa, "");
}

TEST_F(NewQuestion, UntouchedOrEmptiedNoteSendsNoContentAndASmallPhotoGoesAsCaptured)
{
    // A refusal has status 0 and its text in errors. It leaves the screen open, so the same test
    // can send twice.
    app->service().answer("question/post", nlohmann::json{{"status", 0}, {"errors", {"Krediniz kalmadı."}}});
    chooseLecture(1);
    // The shorter side of 280 needs no scaling, so the captured file itself is uploaded under its
    // own name, soruResmi1.jpg.
    const std::string small = photo("small.jpg", 640, 280);
    takePhoto(small);
    app->tap("soruGonderBtn");
    app->advance(100);
    EXPECT_EQ(app->topAlert().value("title", ""), "Uyarı");
    EXPECT_EQ(app->topAlert().value("message", ""), "Krediniz kalmadı.");
    app->pressAlert("Tamam");

    // Typed, then deleted: the placeholder comes back when editing ends.
    app->type("aciklamaText", "x");
    app->driver({{"cmd", "type"}, {"id", "aciklamaText"}, {"text", ""}, {"clear", true}});
    // The placeholder returns only when the field loses focus, so the edit has to be ended first.
    app->driver({{"cmd", "blur"}});
    EXPECT_EQ(app->fieldText("aciklamaText"), NewQuestionPage::kNotePlaceholder);
    app->tap("soruGonderBtn");
    app->advance(100);

    const auto posts = app->requests("question/post");
    ASSERT_EQ(posts.size(), 2u) << "a refusal leaves the screen ready to send again";
    // The first post had a note that was never touched, the second one that was typed and deleted.
    // In both the field holds the placeholder text, which must not be sent as content: two parts,
    // not three.
    for (const auto& post : posts) {
        const auto parts = post.parts;
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[0].fileName, "soruResmi1.jpg");
        EXPECT_EQ(parts[0].value, bytesOf(small));
        EXPECT_EQ(parts[1].value, "16");
    }
}

TEST_F(NewQuestion, NetworkErrorOrUnreadableAnswerShowsNothingAndSendingStaysPossible)
{
    chooseLecture(1);
    takePhoto(photo("p.jpg", 200, 200));
    app->service().setReachable(false);
    app->tap("soruGonderBtn");
    app->advance(100);
    // No alert appears, but the busy sign must still be taken down, or the screen would stay
    // blocked.
    EXPECT_TRUE(app->alerts().empty());
    EXPECT_FALSE(app->state().value("activity", true));
    app->service().setReachable(true);
    app->service().answerText("question/post", "<html>bad gateway</html>");
    app->tap("soruGonderBtn");
    app->advance(100);
    app->tap("soruGonderBtn");
    app->advance(100);
    EXPECT_TRUE(app->alerts().empty());
    // The press made while the service was away never reached it, so only the two later ones are
    // counted.
    EXPECT_EQ(app->requests("question/post").size(), 2u);
    EXPECT_EQ(app->scene(), NewQuestionPage::kName);
}

// The service took the question but its answer was lost: the person presses "Gönder" again, and the same
// question goes with the same key, which the service answers as it did the first time; a changed note is
// a new question.
TEST_F(NewQuestion, APressAfterALostAnswerSendsTheSameKeyAndAChangedNoteANewOne)
{
    chooseLecture(1);
    takePhoto(photo("p.jpg", 200, 200));
    // The service records the request and then drops the connection, so the app cannot tell
    // whether the question was taken.
    app->service().answer("question/post", [](const RecordedRequest&) {
        CannedAnswer lost{200, R"({"status":1,"message":"Sorunuz gönderildi."})"};
        lost.dropConnection = true;
        return lost;
    });
    // Presses send and returns the key of the newest post, or an empty string if the header is
    // missing.
    const auto press = [&] {
        app->tap("soruGonderBtn");
        app->advance(100);
        return app->requests("question/post").back().header("Idempotency-Key").value_or("");
    };
    // The key must exist at all. Otherwise two missing headers would compare equal below.
    const std::string first = press();
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(app->alerts().empty());
    EXPECT_EQ(press(), first);
    app->type("aciklamaText", "Bir de şu var");
    app->driver({{"cmd", "blur"}});
    // A changed note under the old key would be answered as the earlier question, so the key has
    // to change with the content.
    EXPECT_NE(press(), first);
    EXPECT_EQ(app->requests("question/post").size(), 3u);
}

TEST_F(NewQuestion, EveryWayOutAsksFirstAndCancelStays)
{
    // The back arrow, the cancel button and the device's back key must all lead to the same
    // question.
    const std::function<void()> ways[] = {
        [&] { app->tap("geriBtn"); },
        [&] { app->tap("vazgecBtn"); },
        [&] { app->key("back"); },
    };
    for (std::size_t i = 0; i < std::size(ways); ++i) {
        SCOPED_TRACE(i);
        // In the first round SetUp has already opened the screen. The later rounds begin on the
        // home page, where the round before ended.
        if (app->scene() != NewQuestionPage::kName) {
            ASSERT_TRUE(app->openScreen(NewQuestionPage::kName));
            app->advance(100);
        }
        ways[i]();
        ASSERT_EQ(app->alerts().size(), 1u);
        EXPECT_EQ(app->topAlert().value("title", ""), "Uyarı");
        EXPECT_EQ(app->topAlert().value("message", ""), "Soru sormadan çıkmak istediğinize emin misiniz?");
        EXPECT_EQ(app->topAlert()["buttons"], nlohmann::json({"Tamam", "İptal"}));
        app->pressAlert("İptal");
        app->advance(500);
        EXPECT_EQ(app->scene(), NewQuestionPage::kName);
        // The same way out is tried again after the cancel, so a dialog that appears only once
        // would fail here.
        ways[i]();
        app->pressAlert("Tamam");
        EXPECT_TRUE(app->waitForScene("homePage"));
    }
}

TEST_F(NewQuestion, BackKeyWhileThePickerIsOpenDoesNotAskToLeave)
{
    app->tap("dersSecBtn");
    // The second tap comes before the picker has had time to open. It must not disturb it or leave
    // a second one behind.
    app->tap("dersSecBtn");
    app->advance(400);
    EXPECT_EQ(app->state()["overlay"], "pickerDialog.pickerDialog");
    // The key belongs to the open picker, so the leaving question must not appear.
    app->key("back");
    app->advance(600);
    EXPECT_TRUE(app->alerts().empty());
    EXPECT_EQ(app->scene(), NewQuestionPage::kName);
}

TEST_F(NewQuestion, AnEmptyLectureListIsAskedForAgainWhenThePickerOpens)
{
    // The screen from SetUp already has its lectures, so it is left and entered again with the
    // service away.
    app->tap("vazgecBtn");
    app->pressAlert("Tamam");
    ASSERT_TRUE(app->waitForScene("homePage"));
    app->service().setReachable(false); // entered while the service is away: no lectures
    ASSERT_TRUE(app->openScreen(NewQuestionPage::kName));
    app->advance(100);
    app->service().setReachable(true);
    // Clears the earlier requests so that the counts below begin at zero.
    app->service().clearRequests();

    app->tap("dersSecBtn");
    app->advance(400);
    EXPECT_EQ(app->requests("class/4/lecture/list").size(), 1u);
    app->tap("pickerBackground"); // closes the empty picker
    app->advance(600);
    // The second opening finds the list that arrived after the first. Choosing from it works, and
    // the request count stays at 1.
    chooseLecture(2);
    EXPECT_EQ(app->find("dersSecText").value("text", ""), "Fen Bilimleri");
    EXPECT_EQ(app->requests("class/4/lecture/list").size(), 1u) << "a list that arrived is not asked for again";
}

TEST_F(NewQuestion, PreviewRoundTripKeepsLectureNoteAndPhoto)
{
    chooseLecture(2);
    app->fill("aciklamaText", "Bu soruyu anlamadım");
    takePhoto(photo("p.jpg", 1200, 900));
    app->tap("fotoCerceve");
    ASSERT_TRUE(app->waitForScene("questionImageShowcase"));
    EXPECT_TRUE(app->isShown("onizlemeResim"));
    // "Yeni Fotoğraf Yükle" spans the middle of the screen, as far from either edge.
    const Rect area = app->platform().stage->actualContentArea();
    const Rect wide = app->platform().stage->findById("yeniFotografBtn")->contentBounds();
    // Compares the gap on the left with the gap on the right, measured within the content area and
    // not the whole stage.
    EXPECT_NEAR(wide.x - area.x, area.x + area.width - (wide.x + wide.width), 0.5);
    app->tap("onizlemeGeriBtn");
    ASSERT_TRUE(app->waitForScene(NewQuestionPage::kName));
    EXPECT_EQ(app->text("dersSecText"), "Fen Bilimleri");
    EXPECT_EQ(app->fieldText("aciklamaText"), "Bu soruyu anlamadım");
    EXPECT_TRUE(frameHoldsPhoto());
    // One request came from SetUp and one from the rebuilt screen. The lecture's name and id have
    // to survive that rebuild, which the post below confirms.
    EXPECT_EQ(app->requests("class/4/lecture/list").size(), 2u) << "rebuilt, so it asks for the lectures again";

    app->service().answer("question/post", nlohmann::json{{"status", 0}, {"errors", {"x"}}});
    app->tap("soruGonderBtn");
    app->advance(100);
    const auto parts = app->requests("question/post").at(0).parts;
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1].value, "17");
    EXPECT_EQ(parts[2].value, "Bu soruyu anlamadım");
}

TEST_F(NewQuestion, ThePreviewTurnsAndCutsThePhotoAndTheEditedOneIsSent)
{
    chooseLecture(1);
    takePhoto(photo("p.jpg", 1200, 900));
    app->tap("fotoCerceve");
    ASSERT_TRUE(app->waitForScene("questionImageShowcase"));
    // Reads the size of a numbered photo file. The result is empty if the file is missing or
    // unreadable, so it is asserted before use.
    const auto sizeOf = [&](int n) {
        return app->platform().images->sizeOf((app->tempDir() / ("soruResmi" + std::to_string(n) + ".jpg")).string());
    };
    const auto bounds = [&](const std::string& id) { return app->find(id)["bounds"]; };

    app->tap("dondurBtn");
    // Turning writes a new file under the next number and leaves soruResmi1.jpg alone. A photo of
    // 1200 by 900 becomes 900 by 1200.
    ASSERT_EQ(globalVars().cacheResimID, 2);
    ASSERT_TRUE(sizeOf(2));
    EXPECT_EQ(sizeOf(2)->width, 900);
    EXPECT_EQ(sizeOf(2)->height, 1200) << "turned a quarter clockwise";
    EXPECT_TRUE(app->isShown("onizlemeResim"));

    // "Vazgeç" leaves the photo as it was.
    app->tap("kirpBtn");
    EXPECT_TRUE(app->isShown("kirpCerceve"));
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(app->isShown("kirpKose" + std::to_string(i))) << i;
    EXPECT_FALSE(app->isShown("yeniFotografBtn")) << "the plain controls step aside while cutting";
    app->tap("kirpVazgecBtn");
    EXPECT_FALSE(app->find("kirpCerceve").value("found", true));
    EXPECT_TRUE(app->isShown("yeniFotografBtn"));
    // A cut that was given up must not use up a number.
    EXPECT_EQ(globalVars().cacheResimID, 2);

    // A corner dragged by the finger, another moved by the arrow keys, then "Tamam".
    app->tap("kirpBtn");
    const auto before = bounds("kirpCerceve");
    // Corner 1 is the top left one. Dragging it by 100 and 150 moves the frame's origin by that
    // much and makes it narrower and lower by the same amounts.
    app->driver({{"cmd", "drag"}, {"id", "kirpKose1"}, {"dx", 100}, {"dy", 150}, {"ms", 300}, {"steps", 10}});
    app->advance(100);
    // The tap gives corner 3 the focus, so the arrow keys move it and not another corner. It lies
    // on the right side, so moving it left narrows the frame.
    app->tap("kirpKose3");
    for (int i = 0; i < 3; ++i)
        app->key("left");
    const auto frame = bounds("kirpCerceve");
    // Saves a picture of the frame only if the environment names a folder. The checks do not
    // depend on it.
    if (const char* shots = std::getenv("KV_SCREENSHOTS"))
        app->driver({{"cmd", "screenshot"}, {"path", std::string(shots) + "/crop-frame.png"}});
    EXPECT_NEAR(frame[0].get<double>(), before[0].get<double>() + 100, 2);
    EXPECT_NEAR(frame[1].get<double>(), before[1].get<double>() + 150, 2);
    EXPECT_NEAR(frame[2].get<double>(), before[2].get<double>() - 100 - 30, 2) << "three presses of 10 to the left";
    // Bounds are x, y, width and height on the stage. They are read before "Tamam", because the
    // cutting frame goes away with it.
    const auto picture = bounds("onizlemeResim");
    app->tap("kirpTamamBtn");
    ASSERT_EQ(globalVars().cacheResimID, 3);
    ASSERT_TRUE(sizeOf(3));
    // The cut is measured as a share of the shown picture and applied to the file's own pixels: a
    // frame half as wide as the picture would give 900 * 0.5 = 450.
    const double share = frame[2].get<double>() / picture[2].get<double>();
    EXPECT_NEAR(sizeOf(3)->width, 900 * share, 2);
    EXPECT_NEAR(sizeOf(3)->height, 1200 * frame[3].get<double>() / picture[3].get<double>(), 2);

    // Back in the question, the photo sent is the edited one, scaled by the usual rule.
    globals().photoSize = 300;
    app->tap("onizlemeGeriBtn");
    ASSERT_TRUE(app->waitForScene(NewQuestionPage::kName));
    app->service().answer("question/post", nlohmann::json{{"status", 0}, {"errors", {"x"}}});
    app->tap("soruGonderBtn");
    app->advance(100);
    const auto sent = app->requests("question/post");
    ASSERT_EQ(sent.size(), 1u);
    const std::string upload = (app->tempDir() / "sent.jpg").string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when its size is read on the next line.
    std::ofstream(upload, std::ios::binary) << sent[0].part("questionPhoto")->value;
    const auto sentSize = app->platform().images->sizeOf(upload);
    ASSERT_TRUE(sentSize);
    // The upload rule brings the shorter side to photoSize and keeps the proportions of the cut.
    EXPECT_EQ(std::min(sentSize->width, sentSize->height), 300);
    EXPECT_NEAR(sentSize->width / sentSize->height, sizeOf(3)->width / sizeOf(3)->height, 0.02);
}

TEST_F(NewQuestion, ReplacingInThePreviewTakesTheNextNumber)
{
    takePhoto(photo("first.jpg", 400, 300));
    app->tap("fotoCerceve");
    ASSERT_TRUE(app->waitForScene("questionImageShowcase"));
    takePhoto(photo("second.jpg", 300, 400), "yeniFotografBtn");
    // A completed replacement goes straight back to the question, with no tap on the preview's
    // back button.
    ASSERT_TRUE(app->waitForScene(NewQuestionPage::kName));
    EXPECT_EQ(globalVars().cacheResimID, 2);
    EXPECT_TRUE(frameHoldsPhoto());
    // The capture is stored unchanged under its new number.
    EXPECT_EQ(bytesOf((app->tempDir() / "soruResmi2.jpg").string()), bytesOf((cameraDir() / "second.jpg").string()));
}

TEST_F(NewQuestion, CancelledReplacementFallsBackOneNumberOnly)
{
    struct Case {
        int cancels;
        bool photoShown;
        // A cancelled capture has already moved the number on. After one cancel the screen steps
        // back from 2 to 1 and shows the photo. After two the number is 3, and one step back is 2,
        // which no capture filled, so the frame is empty and the number stays.
        int numberAfter;
    } cases[] = {{1, true, 1}, {2, false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cancels);
        // Numbered photos from the case before would otherwise be found again. This call throws on
        // a folder that still has something in it, so the directory may hold only files or empty
        // folders here.
        for (const auto& e : std::filesystem::directory_iterator(app->tempDir()))
            std::filesystem::remove(e.path());
        // The app lives on between the cases, so the number and the page marker are put back by
        // hand before the screen is opened again.
        globalVars().cacheResimID = 1;
        globalVars().sayfa = "";
        ASSERT_TRUE(app->openScreen(NewQuestionPage::kName));
        takePhoto(photo("p.jpg", 400, 300));
        app->tap("fotoCerceve");
        ASSERT_TRUE(app->waitForScene("questionImageShowcase"));
        for (int i = 0; i < c.cancels; ++i)
            cancelPhoto("yeniFotografBtn");
        EXPECT_EQ(app->scene(), "questionImageShowcase") << "a cancelled capture leaves the preview as it was";
        app->tap("onizlemeGeriBtn");
        ASSERT_TRUE(app->waitForScene(NewQuestionPage::kName));
        EXPECT_EQ(frameHoldsPhoto(), c.photoShown);
        EXPECT_EQ(app->isShown("fotoCerceve"), true);
        EXPECT_EQ(globalVars().cacheResimID, c.numberAfter);
    }
}

TEST_F(NewQuestion, DeletingInThePreviewAsksAndReturnsToAnEmptyFrame)
{
    takePhoto(photo("p.jpg", 400, 300));
    app->tap("fotoCerceve");
    ASSERT_TRUE(app->waitForScene("questionImageShowcase"));
    app->tap("resimSilBtn");
    EXPECT_EQ(app->topAlert().value("title", ""), "Uyarı!");
    EXPECT_EQ(app->topAlert().value("message", ""), "Cevap fotoğrafını silmek istediğinize emin misiniz ?");
    app->pressAlert("İptal");
    // Time passes after the cancel, so a change of screen that began by mistake would show in the
    // next check.
    app->advance(400);
    EXPECT_EQ(app->scene(), "questionImageShowcase");
    app->tap("resimSilBtn");
    app->pressAlert("Tamam");
    ASSERT_TRUE(app->waitForScene(NewQuestionPage::kName));
    // The preview leaves this marker behind, and it tells the question screen to come back empty.
    // The file cannot tell it that, since soruResmi1.jpg still exists.
    EXPECT_EQ(globalVars().sayfa, "questionImageShowcaseResimSil");
    EXPECT_FALSE(frameHoldsPhoto());
    EXPECT_TRUE(std::filesystem::exists(app->tempDir() / "soruResmi1.jpg")) << "the file itself stays";
}

TEST_F(NewQuestion, ACaptureThatIsNotAJpegLeavesTheFrameEmpty)
{
    const auto dir = cameraDir();
    // Opening the stream is enough to create the file, which stays at zero bytes.
    std::ofstream(dir / "empty.jpg", std::ios::binary);
    std::ofstream(dir / "text.jpg", std::ios::binary) << "not a photo";
    // A real picture in another format under a .jpg name, so the content has to be judged and not
    // the name.
    writePng((dir / "png.jpg").string(), 50, 50);
    for (const char* name : {"empty.jpg", "text.jpg", "png.jpg"}) {
        SCOPED_TRACE(name);
        takePhoto((dir / name).string());
        EXPECT_FALSE(frameHoldsPhoto());
        EXPECT_TRUE(app->isShown("fotoCerceve"));
    }
    chooseLecture(1);
    // A rejected capture must also count as no photo when the question is sent.
    app->tap("soruGonderBtn");
    EXPECT_EQ(app->topAlert().value("message", ""), "Bu alanları boş bırakmayın\nFOTOĞRAF YÜKLEYİN");
}

TEST_F(NewQuestion, ASidewaysTouchOnTheFrameOpensNothing)
{
    // A finger that moves 12 sideways is no longer a tap, while one that moves 6 still is. The
    // limit therefore lies between the two.
    app->pressAndMove("fotoCerceve", 12, 0);
    app->advance(100);
    EXPECT_TRUE(app->alerts().empty());
    app->pressAndMove("fotoCerceve", 6, 0);
    EXPECT_EQ(app->topAlert().value("title", ""), "Fotoğraf Yükle");
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// What a screen reader reads: the frame is the prompt until a photo is in it, then the photo; in the
// preview every button says what it does.
TEST_F(NewQuestion, TheFrameAndThePreviewReadAsWhatTheyShow)
{
    auto nodes = readScene(*app);
    const AccessibleNode* frame = nodeWithId(nodes, "fotoCerceve");
    ASSERT_NE(frame, nullptr);
    // Matches only the beginning of the name, since the prompt may be followed by more text.
    EXPECT_EQ(frame->name.rfind("FOTOĞRAF ÇEK VEYA YÜKLE", 0), 0u) << frame->name;
    takePhoto(photo("p.jpg", 1200, 900));
    nodes = readScene(*app);
    // The nodes were read anew, so the earlier pointer into the old list is no longer valid and
    // the frame has to be looked up again.
    frame = nodeWithId(nodes, "fotoCerceve");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->name, "Sorunun fotoğrafı") << "the prompt is gone from the frame";
    // Goes through the whole scene, as the prompt could otherwise still be read from a separate
    // label under the photo.
    for (const AccessibleNode& n : nodes)
        EXPECT_EQ(n.name.find("FOTOĞRAF ÇEK"), std::string::npos) << n.name;

    app->tap("fotoCerceve");
    ASSERT_TRUE(app->waitForScene("questionImageShowcase"));
    nodes = readScene(*app);
    // Comparing with an empty list makes a failure print the controls that have no name.
    EXPECT_EQ(unnamedControls(nodes), std::vector<std::string>{});
    for (const auto& [id, name] :
         std::vector<std::pair<std::string, std::string>>{{"resimSilBtn", "Fotoğrafı sil"},
                                                          {"onizlemeGeriBtn", "Geri"},
                                                          {"yeniFotografBtn", "Yeni Fotoğraf Yükle"}}) {
        const AccessibleNode* n = nodeWithId(nodes, id);
        ASSERT_NE(n, nullptr) << id;
        EXPECT_EQ(n->name, name) << id;
        EXPECT_EQ(n->kind, AccessibleKind::Button) << id;
    }
}

} // namespace
} // namespace kv::test
