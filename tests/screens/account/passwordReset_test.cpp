/*
 * Covers the two halves of a password reset: asking for it by phone number, and setting the new
 * password from a link that carries pin and phone. The tests script the service's answers, act on
 * the panels of welcomePage and check the forms sent and the panel left showing. A link can come
 * at launch or while the app runs. The clock is advanced 100 ms for an answer and 400 ms for a
 * change of panel.
 */
#include "tests/screens/account/welcomeFixture.h"

namespace kv::test {
namespace {

using PasswordReset = WelcomeTest;

void openForgotPanel(AppHarness& app)
{
    app.tap("sifremiUnuttumBtn");
    app.advance(400);
    EXPECT_TRUE(app.find("telNoTextSifremiUnuttum").value("visible", false));
}

TEST_F(PasswordReset, ForgotPanelAsksForThePhoneAndSendsIt)
{
    startApp();
    app().service().answer("user/password/reset", nlohmann::json{{"status", 1}, {"message", "Bağlantı gönderildi"}});
    openForgotPanel(app());
    EXPECT_FALSE(isVisible("telNoText"));
    // This tap comes with the field still empty. If it sent a request, the form read at index 0
    // further down would not hold the number.
    app().tap("sifremiUnuttumGonderBtn");
    EXPECT_EQ(topAlert().value("title", ""), "Hata");
    EXPECT_EQ(topAlert().value("message", ""), "Bu alanları boş bırakmayın\nTELEFON NUMARASI");
    app().pressAlert("Tamam");

    fill("telNoTextSifremiUnuttum", "5550000001");
    app().tap("sifremiUnuttumGonderBtn");
    app().advance(100);
    EXPECT_EQ(app().requests("user/password/reset").at(0).form, (FormFields{{"mobilePhone", "5550000001"}}));
    EXPECT_EQ(topAlert().value("title", ""), "Bilgi");
    EXPECT_EQ(topAlert().value("message", ""), "Bağlantı gönderildi");
    app().pressAlert("Tamam");
    EXPECT_TRUE(isVisible("telNoTextSifremiUnuttum"));
}

TEST_F(PasswordReset, UnconfirmedNumberConfirmsBySmsThenReturnsToLogin)
{
    startApp();
    // The refusal also sets showPhoneConfirmWindow, and closing its alert then leads to the SMS
    // code panel instead of back to the forgot panel.
    app().service().answer(
        "user/password/reset",
        nlohmann::json{{"status", 0}, {"errors", {"Numara onaylanmamış"}}, {"showPhoneConfirmWindow", "1"}});
    app().service().answer("user/register/sms/confirm", nlohmann::json{{"status", 1}, {"message", "Onaylandı"}});
    openForgotPanel(app());
    fill("telNoTextSifremiUnuttum", "5550000009");
    app().tap("sifremiUnuttumGonderBtn");
    app().advance(100);
    EXPECT_EQ(topAlert().value("title", ""), "Uyarı");
    app().pressAlert("Tamam");
    app().advance(400);
    fill("kodText", "11111");
    app().tap("smsOnayBtn");
    app().advance(100);
    // The number was typed in the forgot panel and never in the SMS panel, so it has to be carried
    // from one to the other.
    EXPECT_EQ(app().requests("user/register/sms/confirm").at(0).formValue("mobilePhone"), "5550000009");
    app().pressAlert("Tamam");
    app().advance(400);
    EXPECT_TRUE(isVisible("telNoText"));
    EXPECT_EQ(app().scene(), "welcomePage");
    EXPECT_TRUE(app().requests("user/login").empty());
}

TEST_F(PasswordReset, LinkOpensTheNewPasswordPanelAndSendsPinAndPhone)
{
    startApp();
    app().service().answer("user/password/reset/change", nlohmann::json{{"status", 1}, {"message", "Şifre değişti"}});
    tapAndSettle("kayitOlBtnEtkiAlan"); // a link replaces whatever panel is shown
    app().driver({{"cmd", "openUrl"}, {"url", "kovalen://reset?48213,5550000001"}});
    app().advance(400);
    EXPECT_TRUE(isVisible("yeniSifreText"));
    EXPECT_FALSE(isVisible("adSoyadText"));
    const auto screens = analyticsScreens();
    EXPECT_EQ(screens.back(), "/yeniSifreGir");

    const std::pair<const char*, const char*> missing[] = {{"", "\nYENİ ŞİFRE\nYENİ ŞİFRE TEKRAR"},
                                                           {"yeniSifreText", "\nYENİ ŞİFRE TEKRAR"}};
    // The rounds build on each other: the first leaves both fields empty, and the second fills
    // only yeniSifreText, whose value stays for the request sent after the loop.
    for (const auto& [filled, lines] : missing) {
        if (*filled)
            fill(filled, "yeniSifre1");
        app().tap("yeniSifreGonderBtn");
        EXPECT_EQ(topAlert().value("message", ""), std::string("Bu alanları boş bırakmayın") + lines);
        app().pressAlert("Tamam");
    }
    fill("yeniSifreTekrarText", "yeniSifre2"); // the two are not compared on the device
    app().tap("yeniSifreGonderBtn");
    app().advance(100);
    EXPECT_EQ(
        app().requests("user/password/reset/change").at(0).form,
        (FormFields{
            {"mobilePhone", "5550000001"}, {"pin", "48213"}, {"password", "yeniSifre1"}, {"password2", "yeniSifre2"}}));
    EXPECT_EQ(topAlert().value("title", ""), "Tebrikler");
    app().pressAlert("Tamam");
    app().advance(400);
    EXPECT_TRUE(isVisible("telNoText"));
}

TEST_F(PasswordReset, LaunchLinkOpensThePanelAtBuild)
{
    HarnessOptions o = options();
    o.launchUrl = "kovalen://r?777,5550000001";
    startApp(o);
    EXPECT_TRUE(isVisible("yeniSifreText"));
}

TEST_F(PasswordReset, LinksWithoutTheirValuesAreIgnored)
{
    startApp();
    for (const char* url : {"kovalen://reset", "kovalen://reset?48213", "http://x?1,2", "", "kovalen://,?"}) {
        app().driver({{"cmd", "openUrl"}, {"url", url}});
        app().advance(400);
        EXPECT_TRUE(isVisible("telNoText")) << url;
        EXPECT_FALSE(isVisible("yeniSifreText")) << url;
        EXPECT_TRUE(app().alerts().empty()) << url;
    }
}

} // namespace
} // namespace kv::test
