/*
 * Drives the problem-report overlay in a running app: a test opens it over a small host screen,
 * taps its controls by id, and checks the requests sent, the alerts shown and the host's return
 * count. start() has to come first, because it builds the harness that the other helpers and the
 * test bodies dereference. Where a reply matters, it is scripted before the send button is tapped,
 * and the clock is then advanced so that it can arrive. Closing is checked from two sides: the
 * overlay pointer becomes null and the host is told exactly once.
 */
#include "platform/platform.h"
#include "screens/detail/sorunBildirDialog.h"
#include "tests/support/appHarness.h"
#include "ui/appScreen.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Stands under the overlay and draws nothing. Counting the callback, rather than setting a flag,
// lets a test notice a dialog that reports its closing twice.
class ReportHost : public AppScreen {
public:
    ReportHost() : AppScreen("") {}
    int returns = 0;
    void sorunBildirDialogReturn() override { ++returns; }

protected:
    void onCreate(Group&, const nlohmann::json&) override {}
};

class SorunBildirDialogTest : public testing::Test {
protected:
    void start(const std::string& platformName = "Linux")
    {
        // An ASSERT below leaves only this helper, so after a failed wait the calling test still
        // goes on.
        HarnessOptions o;
        o.platformName = platformName;
        o.registerExtra = [](ScreenManager& s) {
            // host() casts to ReportHost without a check and relies on this name creating that
            // type.
            s.registerScreen("reportHost", [] { return std::make_unique<ReportHost>(); });
        };
        app = std::make_unique<AppHarness>(o);
        app->start();
        ASSERT_TRUE(app->waitForScene("homePage"));
        ASSERT_TRUE(app->openScreen("reportHost"));
        app->openOverlay(kSorunBildirDialog, {{"questionID", "42"}});
    }
    // Null means either that no overlay is open or that it is of another type.
    SorunBildirDialog* dialog() { return dynamic_cast<SorunBildirDialog*>(platform().screens->overlay()); }
    ReportHost& host() { return *static_cast<ReportHost*>(platform().screens->find("reportHost")); }
    void chooseReason(int n)
    {
        // The reasons can be tapped only while the chooser is open, so it is opened first. Reasons
        // count from 1.
        app->tap("sorunKonuBtn");
        ASSERT_TRUE(app->isShown("sorunNedeni-" + std::to_string(n)));
        app->tap("sorunNedeni-" + std::to_string(n));
    }
    std::unique_ptr<AppHarness> app;
};

TEST_F(SorunBildirDialogTest, SendingWithoutReasonIsRefusedOnTheDevice)
{
    start();
    EXPECT_EQ(app->text("sorunKonuBtn"), "");
    EXPECT_TRUE(app->showsText("Konu Seçin"));
    app->tap("sorunGonderBtn");
    EXPECT_EQ(app->topAlert()["title"], "Hata");
    EXPECT_EQ(app->topAlert()["message"], "Lütfen geçerli bir konu seçin.");
    app->pressAlert("Tamam");
    // The refusal is local: nothing reached the service, and the dialog stays open for another
    // try.
    EXPECT_TRUE(app->requests("question/report").empty());
    EXPECT_NE(dialog(), nullptr);
}

TEST_F(SorunBildirDialogTest, ChosenReasonIsSentAsListedAndTheConfirmationCloses)
{
    start();
    app->service().answer("question/report",
                          {{"status", 1}, {"message", "Bildiriminiz alındı."}, {"errors", nlohmann::json::array()}});
    chooseReason(1);
    EXPECT_FALSE(dialog()->isChooserOpen());
    EXPECT_TRUE(app->showsText("Hatalı Fotoğraf"));
    app->tap("sorunGonderBtn");
    // The indicator must be on before the clock moves; once the answer has arrived it must be off
    // again.
    EXPECT_TRUE(app->state()["activity"].get<bool>());
    app->advance(100);
    EXPECT_FALSE(app->state()["activity"].get<bool>());
    const auto sent = app->requests("question/report");
    ASSERT_EQ(sent.size(), 1u);
    // Form encoding turns the space into "+" and each UTF-8 byte of a Turkish letter into its own
    // escape: "ı" is C4 B1, "ğ" is C4 9F.
    EXPECT_EQ(sent[0].body, "questionID=42&content=Hatal%C4%B1+Foto%C4%9Fraf");
    EXPECT_EQ(app->topAlert()["title"], "İşlem Başarılı");
    EXPECT_EQ(app->topAlert()["message"], "Bildiriminiz alındı.");
    app->pressAlert("Tamam");
    app->advance(50);
    EXPECT_EQ(platform().screens->overlay(), nullptr);
    EXPECT_EQ(host().returns, 1);
    EXPECT_EQ(app->scene(), "reportHost");
}

TEST_F(SorunBildirDialogTest, RefusalShowsItsFirstErrorAndClosesNetworkErrorKeepsTheDialog)
{
    start();
    chooseReason(3);
    app->service().setReachable(false);
    app->tap("sorunGonderBtn");
    app->advance(100);
    // A network failure raises no alert here and keeps the chosen reason, so the second send below
    // needs no new choice.
    EXPECT_TRUE(app->alerts().empty());
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->reason(), "Diğer");

    app->service().setReachable(true);
    // The answer has no "message", so the alert text can only come from "errors".
    app->service().answer("question/report", {{"status", 0}, {"errors", {"Bu soru bulunamadı."}}});
    app->tap("sorunGonderBtn");
    app->advance(100);
    EXPECT_EQ(app->requests("question/report").back().formValue("content"), "Diğer");
    EXPECT_EQ(app->topAlert()["title"], "Hata");
    EXPECT_EQ(app->topAlert()["message"], "Bu soru bulunamadı.");
    app->pressAlert("Tamam");
    app->advance(50);
    EXPECT_EQ(platform().screens->overlay(), nullptr);
    EXPECT_EQ(host().returns, 1);
}

TEST_F(SorunBildirDialogTest, TouchEndingOnAnotherReasonChoosesNothing)
{
    start();
    app->tap("sorunKonuBtn");
    const auto from = app->find("sorunNedeni-2")["bounds"];
    const auto to = app->find("sorunNedeni-3")["bounds"];
    const double x = from[0].get<double>() + 100;
    // Both touches share x and lie 45 below the top of their row, so only the row differs between
    // press and release.
    app->touch("began", x, from[1].get<double>() + 45);
    app->touch("ended", x, to[1].get<double>() + 45);
    EXPECT_TRUE(dialog()->isChooserOpen());
    EXPECT_EQ(dialog()->reason(), "");
    // The three reasons fit the window: a drag does not scroll them.
    const double before = app->find("sorunNedeni-1")["bounds"][1].get<double>();
    app->driver({{"cmd", "drag"}, {"id", "sorunNedeni-2"}, {"dy", -120}, {"ms", 200}});
    // The extra time would reveal a scroll that goes on after the finger lifts.
    app->advance(300);
    EXPECT_EQ(app->find("sorunNedeni-1")["bounds"][1].get<double>(), before);
    EXPECT_EQ(dialog()->reason(), "");
}

TEST_F(SorunBildirDialogTest, BackKeyClosesTheChooserFirstThenTheDialogAndIsAlwaysConsumed)
{
    start("Android");
    app->tap("sorunKonuBtn");
    ASSERT_TRUE(dialog()->isChooserOpen());
    EXPECT_EQ(app->key("back")["consumed"], nlohmann::json::array({true, true}));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_FALSE(dialog()->isChooserOpen());
    // The second press closes the dialog. One return in total shows that closing the chooser did
    // not notify the host.
    EXPECT_EQ(app->key("back")["consumed"], nlohmann::json::array({true, true}));
    app->advance(50);
    EXPECT_EQ(platform().screens->overlay(), nullptr);
    EXPECT_EQ(app->scene(), "reportHost");
    EXPECT_EQ(host().returns, 1);

    // Built anew at the next opening: no reason chosen.
    app->openOverlay(kSorunBildirDialog, {{"questionID", "42"}});
    EXPECT_EQ(dialog()->reason(), "");
}

TEST_F(SorunBildirDialogTest, VazgecClosesWithoutSending)
{
    start();
    // With a reason chosen, the missing request is due to the cancel button and not to the refusal
    // for an empty choice.
    chooseReason(2);
    app->tap("sorunVazgecBtn");
    app->advance(50);
    EXPECT_EQ(platform().screens->overlay(), nullptr);
    EXPECT_TRUE(app->requests("question/report").empty());
    EXPECT_EQ(host().returns, 1);
}

} // namespace
} // namespace kv::test
