// The voice dialog over the answering screen in the real window: its drawn controls take their clicks
// although the answer's note box lies under them, and on a machine without a microphone or without a
// sound output it says so and stays usable.
#include "tests/window/windowFixture.h"

#include "platform/device/wavHeader.h"
#include "platform/native/nativeField.h"
#include "platform/navigation/screenManager.h"
#include "platform/platform.h"
#include "platform/qt/qtWindow.h"
#include "screens/questions/sesKaydetDialog.h"
#include "tests/support/testPhotos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>

#include <fstream>
#include <iterator>

namespace kv::test {
namespace {

// Each test starts signed in with role 2, on the answering screen of question 9, with the question
// taken and the note box visible. The helpers open the voice dialog over it, press alert buttons
// and wait for the dialog to go.
class VoiceDialogWindow : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on the note box
    // being there.
    void SetUp() override
    {
        app = openHomeWindow("2");
        auto& s = app->service();
        const std::string photo = writeJpeg((app->dataDir().parent_path() / "q9.jpg").string(), 600, 800);
        // The photo is read back in binary and served under the same relative path that the
        // question's "file" address is built from below.
        std::ifstream in(photo, std::ios::binary);
        s.answerFile("question/2026/12/q9.jpg", std::string(std::istreambuf_iterator<char>(in), {}));
        s.answer("question/9/take", nlohmann::json{{"status", 1}, {"message", "Soru ayrıldı."}});
        s.answer("question/9/take/update", nlohmann::json{{"status", 1}});
        s.answer("class/lecture/16/category/list", nlohmann::json::parse(R"([{"name":"Sayılar","catID":"52"}])"));
        const nlohmann::json question = {{"file", s.filesUrl() + "question/2026/12/q9.jpg"},
                                         {"content", "Denklemi çözemedim."},
                                         {"createdDateAgo", "5 dakika önce"},
                                         {"status", "waiting"},
                                         {"studentName", "Elif Yıldız"},
                                         {"answer", nullptr},
                                         {"questionID", "9"},
                                         {"classLectureID", "16"},
                                         {"category", {{"catID", "0"}}}};
        app->platform().screens->gotoScreen("soruCevaplaSayfa", {Effect::SlideFromRight, 400, question});
        ASSERT_TRUE(app->waitForScene("soruCevaplaSayfa"));
        // The answer button first raises a confirmation. The note box is awaited only after "Evet"
        // has been pressed.
        app->click("cevapBtn");
        ASSERT_TRUE(pressDialogButton("Evet"));
        ASSERT_TRUE(app->waitFor([&] {
            QWidget* note = app->fieldWidget("aciklamaText");
            return note && note->isVisible();
        })) << "the answer's note box did not show";
    }

    // Clicks the button of that label in the open alert.
    bool pressDialogButton(const QString& label)
    {
        // Returns false when no alert opens within the limit, so callers can assert on it or end a
        // loop with it.
        if (!app->waitFor([&] { return app->openDialog() != nullptr; }, 3000))
            return false;
        for (auto* b : app->openDialog()->findChildren<QAbstractButton*>())
            if (b->text() == label) {
                // The click may close the alert and delete its buttons, so the function returns at
                // once rather than going on through the list.
                QTest::mouseClick(b, Qt::LeftButton);
                app->settle();
                return true;
            }
        return false;
    }

    // The fatal assertions need a void function, and they leave only this helper, not the test
    // that called it.
    void openVoiceDialog()
    {
        app->click("fotoCerceve");
        ASSERT_TRUE(pressDialogButton("Sesli Cevap"));
        // The overlay has its name while it is still moving in, so both the name and the end of
        // the transition are awaited before a test clicks.
        ASSERT_TRUE(app->waitFor([&] {
            return app->platform().screens->overlayName() == kSesKaydetDialog &&
                   !app->platform().screens->isTransitioning();
        }));
        ASSERT_TRUE(app->waitForStill()); // the backdrop fades in
    }

    // Gives false when the overlay is still there at the end of the wait, which lets each test add
    // its own message.
    bool dialogClosed()
    {
        return app->waitFor([&] { return app->platform().screens->overlay() == nullptr; }, 2000);
    }

    // GoogleTest makes a new fixture object for each test, so each gets its own window and
    // service.
    std::unique_ptr<WindowHarness> app;
};

TEST_F(VoiceDialogWindow, KapatTakesAClickOnItsCentreAndNoFieldShowsOverTheDialog)
{
    openVoiceDialog();
    // The note box must still exist but be hidden. A missing widget fails the fatal check first,
    // so it is not mistaken for a hidden one.
    for (const char* id : {"aciklamaText"}) {
        QWidget* w = app->fieldWidget(id);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->isVisible()) << id << " is drawn over the dialog";
    }
    app->click("kapatBtn");
    EXPECT_TRUE(dialogClosed()) << "the click on KAPAT went to the note box under it";
    // The field may come back a moment after the overlay has gone, hence a wait and not a single
    // look.
    EXPECT_TRUE(app->waitFor([&] { return app->fieldWidget("aciklamaText")->isVisible(); }))
        << "the note box did not come back after the dialog";
}

TEST_F(VoiceDialogWindow, WithoutAMicrophoneSaysSoOnceAndStaysUsable)
{
    if (app->platform().audio->hasMicrophone())
        GTEST_SKIP() << "this machine has a microphone";
    openVoiceDialog();
    app->click("sesBtn");
    app->settle();
    // With no notice at all, value_or gives an empty string and the comparison fails with a
    // readable message instead of throwing.
    EXPECT_EQ(app->platform().natives->notice().value_or(""), "Mikrofon bulunamadı.");
    EXPECT_TRUE(app->platform().natives->openAlerts().empty()) << "a missing microphone is no refused permission";
    // The condition does the work: it dismisses any alerts left after a failed check, so that the
    // next clicks reach the dialog. It ends when none is left or when "Tamam" cannot be pressed,
    // so it cannot spin forever.
    while (!app->platform().natives->openAlerts().empty() && pressDialogButton("Tamam")) {
    }
    app->screenshot("voice-dialog-without-a-microphone");

    // Clicks elsewhere are no presses of the record button any more.
    app->click("sesSayac");
    EXPECT_TRUE(app->platform().natives->openAlerts().empty()) << "a click elsewhere pressed record again";
    while (!app->platform().natives->openAlerts().empty() && pressDialogButton("Tamam")) {
    }
    app->click("kapatBtn");
    EXPECT_TRUE(dialogClosed()) << "KAPAT did not close the dialog";

    // The dialog is opened a second time to check the other way out, the Escape key, again after a
    // failed attempt to record.
    openVoiceDialog();
    app->click("sesBtn");
    while (!app->platform().natives->openAlerts().empty() && pressDialogButton("Tamam")) {
    }
    QTest::keyClick(app->focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(dialogClosed()) << "Escape did not close the dialog";
    // Escape must close only the overlay; the answering screen under it stays current.
    EXPECT_EQ(app->platform().screens->currentName(), "soruCevaplaSayfa");
}

TEST_F(VoiceDialogWindow, WithoutASoundOutputAPlaybackSaysSoInsteadOfPlayingInSilence)
{
    if (app->platform().audio->hasSoundOutput())
        GTEST_SKIP() << "this machine has a sound output";
    // A recording of three seconds of silence, as the dialog leaves it.
    const std::uint32_t bytes = 3 * kRecordingSampleRate * 2;
    std::ofstream wav(app->platform().files->path(kRecordingFile, BaseDir::Temporary), std::ios::binary);
    // The header states the number of data bytes, so it must match the silence written after it.
    // The count takes two bytes for each sample, as one 16-bit channel needs: at a rate of 8000,
    // three seconds would be 48000 bytes.
    wav << pcmWavHeader(kRecordingSampleRate, kRecordingChannels, kRecordingBits, bytes) << std::string(bytes, '\0');
    // Closing flushes the file, so the recording is complete on disk before the dialog can read
    // it.
    wav.close();
    SesKaydetParams params;
    // These two tell the dialog that a recording exists and that it lasts three seconds, in step
    // with the file above. The button pressed below therefore asks for playback, not for a new
    // recording.
    params.kayit = true;
    params.saniye = 3;
    openSesKaydetDialog(params);
    ASSERT_TRUE(app->waitFor(
        [&] { return app->platform().screens->overlay() && !app->platform().screens->isTransitioning(); }));
    ASSERT_TRUE(app->waitForStill());
    app->click("sesBtn");
    // The cast gives null when the overlay is some other dialog, so it is checked before the state
    // is read.
    auto* dialog = dynamic_cast<SesKaydetDialog*>(app->platform().screens->overlay());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(app->platform().natives->notice().value_or(""), "Ses çıkışı bulunamadı.");
    EXPECT_EQ(dialog->state(), SesKaydetDialog::ButtonState::playOn) << "the dialog shows a playback nobody hears";
}

} // namespace
} // namespace kv::test
