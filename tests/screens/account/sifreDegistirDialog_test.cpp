/*
 * Drives the password dialog of the profile screen inside the running app: masked entries, the
 * byte limit, refusals on the device and by the service, the ways to close it, and a failed
 * connection. Tests get their app from openDialog, which scripts the service, starts the app and
 * steps the clock until the overlay is up; dialogOpen then tells from the harness state whether it
 * still is. An answer has to be scripted before the tap that sends its request, and the clock
 * advanced before the result is read.
 */
#include "tests/screens/home/homeFixture.h"

#include <fstream>

namespace kv::test {
namespace {

constexpr const char* kDialog = "sifreDegistirDialog.sifreDegistirPopUp";

// The profile screen with the password dialog open over it.
std::unique_ptr<AppHarness> openDialog(const std::string& platformName = "Linux")
{
    HarnessOptions options;
    options.platformName = platformName;
    auto app = std::make_unique<AppHarness>(options);
    // These answers are scripted before start(), so requests made while the app starts already
    // find them.
    app->service().answer("user/meta/check", loggedInAs("3")["userInfo"]["meta"]);
    app->service().answer("class/list", nlohmann::json::array());
    app->service().answer("county/list", nlohmann::json::array());
    app->start();
    // EXPECT rather than ASSERT here and below: a failing ASSERT returns without a value, which
    // does not compile in a function that returns the harness.
    EXPECT_TRUE(app->waitForScene("homePage", 3000));
    EXPECT_TRUE(app->openScreen("profileEditPage"));
    app->advance(300);
    app->tap("sifreDegistirBtn");
    app->advance(600);
    EXPECT_EQ(app->state()["overlay"], kDialog);
    return app;
}

bool dialogOpen(AppHarness& app)
{
    return app.state()["overlay"] == kDialog;
}

TEST(SifreDegistirDialog, BothEntriesAreMaskedFromTheStartAndCutTo30Bytes)
{
    auto app = openDialog();
    for (const char* id : {"yeniSifre1", "yeniSifre2"}) {
        const auto field = app->driver({{"cmd", "field"}, {"id", id}});
        EXPECT_TRUE(field["secure"].get<bool>()) << id;
        EXPECT_EQ(field["text"], "*********") << id;
    }
    // The fifteen kept letters fill the 30 bytes exactly, so everything typed after them is
    // dropped, the one-byte x included.
    app->driver({{"cmd", "type"}, {"id", "yeniSifre1"}, {"text", "şşşşşşşşşşşşşşşşx"}});
    EXPECT_EQ(app->fieldText("yeniSifre1"), "şşşşşşşşşşşşşşş"); // 15 letters of 2 bytes
    // Emptying the entry and leaving it brings the nine asterisks back, and the field stays
    // secure. The login field sifreText behaves differently: when empty it shows a plain label.
    app->driver({{"cmd", "type"}, {"id", "yeniSifre2"}, {"text", ""}, {"clear", true}});
    app->driver({{"cmd", "blur"}});
    EXPECT_EQ(app->fieldText("yeniSifre2"), "*********");
    EXPECT_TRUE(app->driver({{"cmd", "field"}, {"id", "yeniSifre2"}})["secure"].get<bool>());
}

TEST(SifreDegistirDialog, AMissingEntryIsRefusedOnTheDevice)
{
    auto app = openDialog();
    // yeniSifre2 is left untouched and still shows its asterisks, so this also checks that those
    // are not taken for a password.
    app->fill("yeniSifre1", "gizli123");
    app->tap("degistirBtn");
    EXPECT_EQ(app->topAlert().value("title", ""), "Hata");
    EXPECT_EQ(app->topAlert().value("message", ""), "Lütfen geçerli bir şifre girin.");
    EXPECT_TRUE(app->requests("user/password/change").empty());
    app->pressAlert("Tamam");
    EXPECT_TRUE(dialogOpen(*app));
}

TEST(SifreDegistirDialog, RefusalKeepsTheDialogSuccessClosesItAfterTamam)
{
    auto app = openDialog();
    app->service().answer("user/password/change", {{"status", 0}, {"errors", {"Şifreler aynı değil."}}});
    app->fill("yeniSifre1", "gizli123");
    // The two entries differ in the last character, yet both are expected to reach the service,
    // whose error text then becomes the alert's message.
    app->fill("yeniSifre2", "gizli124");
    app->tap("degistirBtn");
    app->advance(100);
    auto sent = app->requests("user/password/change");
    ASSERT_EQ(sent.size(), 1u);
    // The entries are not compared on the device; the token signs the request.
    EXPECT_EQ(sent[0].form, (FormFields{{"password", "gizli123"}, {"password2", "gizli124"}}));
    EXPECT_EQ(sent[0].header("Auth"), "tok-handshake");
    EXPECT_EQ(app->topAlert().value("title", ""), "Hata");
    EXPECT_EQ(app->topAlert().value("message", ""), "Şifreler aynı değil.");
    app->pressAlert("Tamam");
    EXPECT_TRUE(dialogOpen(*app));

    // This replaces the refusal scripted above for the same path. Only the second entry is typed
    // again before the next attempt.
    app->service().answer("user/password/change", {{"status", 1}, {"message", "Şifreniz değiştirildi."}});
    app->fill("yeniSifre2", "gizli123");
    app->tap("degistirBtn");
    app->advance(100);
    EXPECT_EQ(app->topAlert().value("title", ""), "İşlem Başarılı");
    EXPECT_TRUE(dialogOpen(*app)); // until "Tamam"
    app->pressAlert("Tamam");
    // 600 ms outlasts the 400 ms during which no new overlay can open, so the tap that reopens the
    // dialog below is not lost.
    app->advance(600);
    EXPECT_FALSE(dialogOpen(*app));
    // Back on the profile: both fields in front again, and a new overlay only 400 ms after the close began.
    EXPECT_TRUE(app->isShown("adSoyadText"));
    EXPECT_TRUE(app->isShown("tcNoText"));
    app->tap("sifreDegistirBtn");
    app->advance(600);
    EXPECT_TRUE(dialogOpen(*app));

    // The prefix covers both passwords typed above, gizli123 and gizli124, so neither may appear
    // in the console output.
    for (const auto& line : app->consoleLines())
        EXPECT_EQ(line.find("gizli12"), std::string::npos) << line;
}

TEST(SifreDegistirDialog, ClosingKeys)
{
    // A row sets either a key or a button; with an empty key the button is tapped instead.
    struct Case {
        std::string platform, key, button;
        bool closes;
    } cases[] = {{"Linux", "deleteBack", "", true},
                 {"Linux", "back", "", false},
                 {"Android", "back", "", true},
                 {"Linux", "", "vazgecBtn", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform + " " + c.key + c.button);
        auto app = openDialog(c.platform);
        if (!c.key.empty()) {
            const auto reply = app->key(c.key);
            // The key is consumed even where it closes nothing: "back" on Linux leaves the dialog
            // open but goes no further.
            EXPECT_EQ(reply["consumed"], nlohmann::json::array({true, true}));
        } else {
            app->tap(c.button);
        }
        app->advance(600);
        EXPECT_EQ(dialogOpen(*app), !c.closes);
        // Only the dialog may react; the profile screen under it has to remain the current scene.
        EXPECT_EQ(app->scene(), "profileEditPage");
        EXPECT_TRUE(app->requests("user/password/change").empty());
    }
}

TEST(SifreDegistirDialog, NetworkFailureKeepsTheDialogQuietly)
{
    auto app = openDialog();
    app->fill("yeniSifre1", "gizli123");
    app->fill("yeniSifre2", "gizli123");
    // The service is cut off only now, because opening the dialog needs its answers.
    app->service().setReachable(false);
    app->tap("degistirBtn");
    app->advance(200);
    // The failure ends the activity state without any alert, and the dialog remains open.
    EXPECT_FALSE(app->state()["activity"].get<bool>());
    EXPECT_TRUE(app->alerts().empty());
    EXPECT_TRUE(dialogOpen(*app));
}

} // namespace
} // namespace kv::test
