// The voice dialog over a small host screen that records what sesKayitReturn hands back.
#include "platform/headless/soundFile.h"
#include "screens/questions/sesKaydetDialog.h"
#include "tests/screens/questions/questionsFixture.h"
#include "tests/support/accessibleScene.h"
#include "ui/appScreen.h"

#include <filesystem>

namespace kv::test {
namespace {

// One sesKayitReturn call as the host received it. The -1 marks a value that was never handed
// back: closeWithKapat returns a default Returned when the log is empty, and no real recording has
// that length.
struct Returned {
    std::string fileName;
    double seconds = -1;
    std::string extension;
};

class Host : public AppScreen {
public:
    explicit Host(std::vector<Returned>& log) : AppScreen(""), m_log(log) {}
    // Appends instead of overwriting, so the size of the log tells how often the dialog handed
    // something back.
    void sesKayitReturn(const std::string& f, double s, const std::string& e) override { m_log.push_back({f, s, e}); }

protected:
    void onCreate(Group&, const nlohmann::json&) override {}

private:
    std::vector<Returned>& m_log;
};

// Runs the dialog in the started app. The host screen is a real registered screen, so the dialog
// finds its receiver the way it would in use, and all waiting is virtual time moved on with
// advance.
class VoiceDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        HarnessOptions options;
        options.handshake = loggedInAs("2");
        options.registerExtra = [this](ScreenManager& screens) {
            screens.registerScreen("sesHost", [this] { return std::make_unique<Host>(returned); });
        };
        app = std::make_unique<AppHarness>(options);
        // Both answers are in place before start, because the logged-in start runs through to the
        // teacher's home page, and only from there does the test move on to its host screen.
        app->service().answer("user/meta/check", options.handshake["userInfo"]["meta"]);
        app->service().answer("user/setpushtoken", nlohmann::json{{"status", 1}});
        app->start();
        ASSERT_TRUE(app->waitForScene("homePageOgretmen", 3000));
        app->platform().screens->gotoScreen("sesHost");
        ASSERT_TRUE(app->waitForScene("sesHost"));
    }

    // The half second lets the dialog finish opening before a test touches it. A failed ASSERT
    // here leaves only this helper, so the test itself goes on.
    void open(const SesKaydetParams& params = {})
    {
        openSesKaydetDialog(params);
        app->advance(500);
        ASSERT_EQ(app->state()["overlay"], kSesKaydetDialog);
    }

    SesKaydetDialog::ButtonState buttonState()
    {
        // The cast gives null when no overlay is open or another one is. That is reported as a
        // failure, and recordOff is returned so the test does not dereference null.
        auto* dialog = dynamic_cast<SesKaydetDialog*>(app->platform().screens->overlay());
        EXPECT_NE(dialog, nullptr);
        return dialog ? dialog->state() : SesKaydetDialog::ButtonState::recordOff;
    }

    std::string counter() { return app->find("sesSayac").value("text", std::string()); }

    // Holds the state button for ms of virtual time, then lifts the finger.
    void hold(double ms)
    {
        pressButton("began");
        app->advance(ms);
        pressButton("ended");
    }

    // Touches the centre of the button, with bounds read as left, top, width and height: 100, 200,
    // 80, 60 would give 140, 230. The bounds are looked up again for each phase, and both phases
    // use finger 1 so that the release belongs to the press.
    void pressButton(const char* phase)
    {
        const auto b = app->find("sesBtn")["bounds"];
        const double x = b[0].get<double>() + b[2].get<double>() / 2;
        const double y = b[1].get<double>() + b[3].get<double>() / 2;
        app->driver({{"cmd", "touch"}, {"phase", phase}, {"x", x}, {"y", y}, {"finger", 1}});
    }

    // Expects exactly one hand-back since the log was last empty, so a test that closes the dialog
    // several times must clear returned in between. Closing hands back an entry even when nothing
    // was recorded; its file name is then empty.
    Returned closeWithKapat()
    {
        app->tap("kapatBtn");
        app->advance(100);
        EXPECT_TRUE(app->state()["overlay"].is_null());
        EXPECT_EQ(returned.size(), 1u);
        return returned.empty() ? Returned{} : returned.back();
    }

    // Only the path where a new recording is written. Whether the file exists is for the test to
    // check.
    std::filesystem::path recording() const { return app->tempDir() / "cevapSesi.wav"; }

    // Declared before app, so it is destroyed after it: the host screens inside the app hold a
    // reference to this vector.
    std::vector<Returned> returned;
    std::unique_ptr<AppHarness> app;
};

using State = SesKaydetDialog::ButtonState;

TEST_F(VoiceDialog, HoldingTwelveSecondsRecordsAfterTheStartSoundAndHandsTheFileBack)
{
    open();
    EXPECT_EQ(counter(), "00:00");
    EXPECT_FALSE(isShown(*app, "sesSilBtn"));
    pressButton("began");
    // At 200 ms the button already shows recording while the start sound is still playing, so the
    // state changes before the microphone does.
    app->advance(200);
    EXPECT_EQ(buttonState(), State::recordOn);
    EXPECT_FALSE(app->driver({{"cmd", "sound"}})["recording"].get<bool>()) << "the start sound plays first";
    // Brings the hold to 200 + 11900 = 12100 ms, just past the twelfth second, so the counter
    // reads 12 without depending on an exact boundary.
    app->advance(11900);
    EXPECT_TRUE(app->driver({{"cmd", "sound"}})["recording"].get<bool>());
    pressButton("ended");

    EXPECT_EQ(counter(), "00:12");
    EXPECT_EQ(buttonState(), State::playOn);
    EXPECT_TRUE(isShown(*app, "sesSilBtn"));
    const auto wav = readWavFormat(recording().string());
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->sampleRate, 16000);
    EXPECT_EQ(wav->channels, 1);
    // The file is shorter than the hold, since the microphone opens only when the start sound has
    // ended: 12100 ms less the length of that sound, give or take 40 ms.
    const double startSound = *soundDurationMs(app->platform().files->path(kStartSound, BaseDir::Resource));
    EXPECT_NEAR(wav->durationMs, 12100 - startSound, 40);

    const Returned r = closeWithKapat();
    EXPECT_EQ(r.fileName, "cevapSesi.wav");
    // The seconds handed back are those of the counter, not the slightly shorter length of the
    // file.
    EXPECT_EQ(r.seconds, 12);
    EXPECT_EQ(r.extension, "wav");
}

TEST_F(VoiceDialog, WithoutAMicrophoneAPressSaysSoAndAsksNoPermission)
{
    app->driver({{"cmd", "microphone"}, {"present", false}});
    open();
    // Longer than the one-second minimum, so the notice below cannot be the one for a press that
    // was too short.
    hold(1500);
    EXPECT_EQ(app->state()["notice"], "Mikrofon bulunamadı.");
    EXPECT_TRUE(app->alerts().empty()) << "a missing microphone is no refused permission";
    EXPECT_EQ(buttonState(), State::recordOff);
    EXPECT_FALSE(app->driver({{"cmd", "sound"}})["recording"].get<bool>());
    app->key("back");
    app->advance(100);
    EXPECT_TRUE(app->state()["overlay"].is_null()) << "the back key closes the dialog";
}

TEST_F(VoiceDialog, APressUnderOneSecondRecordsNothing)
{
    open();
    hold(600);
    EXPECT_EQ(app->state()["notice"], "Ses dosyası çok kısa olduğu için kaydedilemedi!");
    EXPECT_EQ(buttonState(), State::recordOff);
    EXPECT_EQ(counter(), "00:00");
    EXPECT_FALSE(isShown(*app, "sesSilBtn"));
    // Waits on after the release, so a recording begun late by the end of the start sound would
    // show up here.
    app->advance(2000);
    EXPECT_FALSE(app->driver({{"cmd", "sound"}})["recording"].get<bool>());
    EXPECT_EQ(closeWithKapat().fileName, "");
}

TEST_F(VoiceDialog, AReleaseDuringTheStartSoundCancelsTheRecordingItWouldStart)
{
    open();
    // 50 ms ends the press while the start sound is still playing. The sound's end must then not
    // open the microphone, which is why the test also looks for a file on disk.
    hold(50);
    EXPECT_EQ(app->state()["notice"], "Ses dosyası çok kısa olduğu için kaydedilemedi!");
    app->advance(3000); // well past the end of the start sound
    EXPECT_FALSE(app->driver({{"cmd", "sound"}})["recording"].get<bool>());
    EXPECT_FALSE(std::filesystem::exists(recording()));
}

TEST_F(VoiceDialog, SixtySecondsStopTheRecordingByItself)
{
    open();
    pressButton("began");
    // One second past the limit with the finger still down: the recording has to end without a
    // release. The counter stays at 60 seconds and does not turn over to 01:00.
    app->advance(61000);
    EXPECT_EQ(counter(), "00:60");
    EXPECT_EQ(buttonState(), State::playOn);
    EXPECT_FALSE(app->driver({{"cmd", "sound"}})["recording"].get<bool>());
    app->advance(9000);
    pressButton("ended"); // the late release changes nothing
    EXPECT_EQ(buttonState(), State::playOn);
    // At 16000 mono samples a second, sixty seconds would take 1,920,000 bytes with two bytes a
    // sample, which fits below the 2,097,152 checked here.
    EXPECT_LT(std::filesystem::file_size(recording()), 2u * 1024 * 1024);
    EXPECT_EQ(closeWithKapat().seconds, 60);
}

TEST_F(VoiceDialog, PlayingRunsToTheEndAndAPressStopsIt)
{
    open();
    hold(3000);
    pressButton("began");
    pressButton("ended");
    EXPECT_EQ(buttonState(), State::stopOn);
    EXPECT_EQ(app->driver({{"cmd", "sound"}})["playing"], "cevapSesi.wav");
    // Outlasts the recording, which is at most three seconds long, so playback ends by itself and
    // the button returns to playOn.
    app->advance(3500);
    EXPECT_EQ(buttonState(), State::playOn);
    EXPECT_TRUE(app->driver({{"cmd", "sound"}})["playing"].is_null());

    pressButton("began");
    pressButton("ended");
    // Half a second in, the second playback is still running, so the next press has to stop it and
    // not start it anew.
    app->advance(500);
    pressButton("began");
    pressButton("ended");
    EXPECT_EQ(buttonState(), State::playOn);
    EXPECT_TRUE(app->driver({{"cmd", "sound"}})["playing"].is_null());
}

// A screen reader reads the dialog by its title, and the one button by what pressing it does now.
TEST_F(VoiceDialog, TheButtonIsNamedByWhatItDoesInEachState)
{
    open();
    // Reads the scene afresh on each call and returns a copy of the name, since the node lives in
    // the local list. It also checks that no control is unnamed, so that holds in every state the
    // test passes through.
    const auto buttonName = [&] {
        const auto nodes = readScene(*app);
        EXPECT_EQ(unnamedControls(nodes), std::vector<std::string>{});
        const AccessibleNode* n = nodeWithId(nodes, "sesBtn");
        return n ? n->name : std::string("(not read)");
    };
    const AccessibleNode* dialog = nullptr;
    // Kept in a variable because dialog points into it; the pointer would dangle if the loop ran
    // over a temporary.
    const auto nodes = readScene(*app);
    for (const AccessibleNode& n : nodes)
        dialog = n.kind == AccessibleKind::Dialog ? &n : dialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->name, "SES KAYDET");
    EXPECT_EQ(buttonName(), "Kaydetmek için basılı tutun");
    pressButton("began");
    app->advance(1500);
    EXPECT_EQ(buttonName(), "Kaydediliyor, bırakınca biter");
    pressButton("ended");
    EXPECT_EQ(buttonName(), "Kaydı dinle");
    const auto recorded = readScene(*app);
    const AccessibleNode* remove = nodeWithId(recorded, "sesSilBtn");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->name, "Kaydı sil");
    pressButton("began");
    pressButton("ended");
    EXPECT_EQ(buttonName(), "Dinlemeyi durdur");
}

TEST_F(VoiceDialog, DeletingAsksFirstAndThenHandsBackNoFile)
{
    open();
    hold(2500);
    app->tap("sesSilBtn");
    ASSERT_EQ(app->alerts().size(), 1u);
    EXPECT_EQ(app->alerts()[0]["message"], "Kayıtlı ses dosyasını silmek istediğinize emin misiniz ?");
    // Cancelling must leave the recording playable, which is why the second tap on the delete
    // button can ask again.
    app->pressAlert("İptal");
    EXPECT_EQ(buttonState(), State::playOn);

    app->tap("sesSilBtn");
    app->pressAlert("Sil");
    EXPECT_EQ(buttonState(), State::recordOff);
    EXPECT_EQ(counter(), "00:00");
    EXPECT_FALSE(isShown(*app, "sesSilBtn"));
    EXPECT_TRUE(std::filesystem::exists(recording())) << "the file stays until a new recording";
    // The file is still on disk, yet the name comes back empty: the hand-back follows the dialog's
    // state and not what the directory holds.
    EXPECT_EQ(closeWithKapat().fileName, "");
}

TEST_F(VoiceDialog, OpensOnAnExistingRecording)
{
    // Both files exist in both rounds, so the dialog's choice between them can only come from its
    // parameters.
    writeSilentWav(recording().string(), 7000);
    writeSilentWav((app->tempDir() / "eski-cevap.mp3").string(), 4000); // a stored answer's file
    // The two rounds differ only in questionEditParam. Without it the dialog uses cevapSesi.wav
    // and ignores sesAdi; with it the name and extension from the parameters are played and handed
    // back.
    struct Case {
        bool edit;
        std::string plays, name, extension;
    } cases[] = {{false, "cevapSesi.wav", "cevapSesi.wav", "wav"}, {true, "eski-cevap.mp3", "eski-cevap.mp3", "mp3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plays);
        returned.clear();
        SesKaydetParams params;
        params.kayit = true;
        params.saniye = 7;
        params.questionEditParam = c.edit;
        params.sesAdi = "eski-cevap.mp3";
        params.sesUzantisi = "mp3";
        open(params);
        // The counter comes from saniye: it shows 7 in the second round too, although that file is
        // only 4 seconds long.
        EXPECT_EQ(counter(), "00:07");
        EXPECT_EQ(buttonState(), State::playOn);
        EXPECT_TRUE(isShown(*app, "sesSilBtn"));
        pressButton("began");
        pressButton("ended");
        EXPECT_EQ(app->driver({{"cmd", "sound"}})["playing"], c.plays);
        const Returned r = closeWithKapat();
        EXPECT_EQ(r.fileName, c.name);
        EXPECT_EQ(r.seconds, 7);
        EXPECT_EQ(r.extension, c.extension);
        EXPECT_TRUE(app->driver({{"cmd", "sound"}})["playing"].is_null()) << "closing stops playback";
    }
}

TEST_F(VoiceDialog, TheBackKeyInTheMiddleOfARecordingStopsAndKeepsIt)
{
    open();
    pressButton("began");
    app->advance(5000);
    const auto consumed = app->driver({{"cmd", "key"}, {"name", "back"}})["consumed"];
    // Both entries have to be true, so no part of the key press is passed on.
    EXPECT_EQ(consumed, nlohmann::json::array({true, true}));
    app->advance(100);
    EXPECT_TRUE(app->state()["overlay"].is_null());
    EXPECT_FALSE(app->driver({{"cmd", "sound"}})["recording"].get<bool>());
    ASSERT_EQ(returned.size(), 1u);
    EXPECT_EQ(returned[0].fileName, "cevapSesi.wav");
    EXPECT_EQ(returned[0].seconds, 5);
    EXPECT_EQ(app->scene(), "sesHost") << "the key did not reach the screen below";
}

TEST_F(VoiceDialog, WithoutMicrophoneAccessAPressAsksAndRecordsNothing)
{
    // The microphone is present but refused, unlike the test without one: here an alert asks for
    // access, there only a notice appears.
    app->driver({{"cmd", "microphone"}, {"granted", false}});
    open();
    hold(3000);
    EXPECT_EQ(buttonState(), State::recordOff);
    EXPECT_EQ(counter(), "00:00");
    const auto alerts = app->alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["title"], "Mikrofon Erişim İzni");
    EXPECT_EQ(alerts[0]["message"], "Sesli cevap için mikrofona erişim izni gerekiyor.");
    app->pressAlert("Tamam");
    EXPECT_FALSE(std::filesystem::exists(recording()));

    // Once access is granted the next press records.
    app->driver({{"cmd", "microphone"}, {"granted", true}});
    // The dialog was never closed, so access is looked at again on each press and not just once on
    // opening.
    hold(2000);
    EXPECT_EQ(buttonState(), State::playOn);
}

// The seconds are never carried into minutes. 60 stays 00:60, the highest value the dialog
// reaches, since a recording stops there.
TEST(SesSayac, ShowsTwoDigitsAfterTheColon)
{
    EXPECT_EQ(sesSayacText(0), "00:00");
    EXPECT_EQ(sesSayacText(7), "00:07");
    EXPECT_EQ(sesSayacText(12), "00:12");
    EXPECT_EQ(sesSayacText(60), "00:60");
}

} // namespace
} // namespace kv::test
