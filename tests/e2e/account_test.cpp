// Signing in against the development service: a new student registers with the SMS code the service
// sends and lands signed in; a seeded teacher logs in; a forgotten password is replaced through the
// password link and the new one works. The client runs as `kovalen --headless --drive`.

#include "e2eSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// Takes driven clients through the account screens. Every test has a newly seeded service, so a
// password replaced in one test is the seeded one again in the next. A test alternates commands
// with steps of virtual time and reads back scenes, alerts and field texts. Codes and links that
// would reach a phone are picked from the service's own output with awaitDevLine.
class AccountEndToEnd : public kv::e2e::EndToEndTest {};

TEST_F(AccountEndToEnd, NewStudentRegistersConfirmsBySmsAndLandsSignedIn)
{
    auto app = client("register");
    ASSERT_TRUE(app->waitForScene("welcomePage"));
    app->tap("kayitOlBtnEtkiAlan");
    app->fill("adSoyadText", "Elif Öztürk");
    app->fill("gsmNoText", "5557770001");
    app->tap("sinifSecText");
    app->send({{"cmd", "tap"}, {"id", "pickerItem-1"}});
    app->advance(900);
    // "SINIF" is also the fallback, so a reply without a text fails just like a field the picker
    // left unchanged.
    EXPECT_NE(app->send({{"cmd", "find"}, {"id", "sinifSecText"}}).value("text", "SINIF"), "SINIF");
    app->fill("sifreTextRegister", "elif2024");
    app->fill("sifreTextRegister2", "elif2024");
    app->send({{"cmd", "tap"}, {"id", "kullanimSozlesmesiBtn"}});
    app->acceptAlert("Kullanım Sözleşmesi");
    // No advance is needed after this tap: acceptAlert steps the time itself until an alert is
    // there.
    app->send({{"cmd", "tap"}, {"id", "registerBtn"}});
    app->acceptAlert("Tebrikler");

    // Takes the five digits that end the line. Without such a line the result is empty, which the
    // size check below catches.
    const std::string code = m_service->awaitDevLine(R"(SMS 5557770001: .*?(\d{5})\s*$)");
    ASSERT_EQ(code.size(), 5u);
    app->fill("kodText", code);
    app->send({{"cmd", "tap"}, {"id", "smsOnayBtn"}});
    app->acceptAlert("Tebrikler");
    EXPECT_TRUE(app->waitForScene("homePage"));
}

TEST_F(AccountEndToEnd, SeededTeacherLogsIn)
{
    auto app = client("teacher");
    ASSERT_TRUE(app->waitForScene("welcomePage"));
    app->fill("telNoText", "5550000002");
    app->fill("sifreText", "ogretmen123");
    app->send({{"cmd", "tap"}, {"id", "loginBtn"}});
    EXPECT_TRUE(app->waitForScene("homePageOgretmen"));
}

TEST_F(AccountEndToEnd, ReturnInThePasswordFieldIsOneTry)
{
    auto app = client("return");
    ASSERT_TRUE(app->waitForScene("welcomePage"));
    app->tap("girisBtnEtkiAlan");
    app->advance(800);
    app->send({{"cmd", "type"}, {"id", "telNoText"}, {"text", "5550000001"}});
    app->send({{"cmd", "type"}, {"id", "sifreText"}, {"text", "yanlis999"}});
    app->send({{"cmd", "submit"}});
    // Leaves time for a second refusal to turn up; counting at the first alert could miss it.
    app->advance(1500);
    EXPECT_EQ(app->alerts().size(), 1u) << "one Return, one refusal";
    app->pressAlert("Tamam");
    app->send({{"cmd", "type"}, {"id", "sifreText"}, {"text", "ogrenci123"}, {"clear", true}});
    app->send({{"cmd", "submit"}});
    EXPECT_TRUE(app->waitForScene("homePage"));
    // Another second on the home page, in which a late result of a doubled submit would change the
    // scene or raise an alert.
    app->advance(1000);
    EXPECT_EQ(app->scene(), "homePage");
    EXPECT_TRUE(app->alerts().empty());
}

TEST_F(AccountEndToEnd, PasswordLinkReplacesTheForgottenPassword)
{
    {
        // The inner block ends this client's process before the next one starts. The next has
        // another name and so a data folder of its own, and begins signed out on the welcome page.
        auto app = client("reset");
        ASSERT_TRUE(app->waitForScene("welcomePage"));
        app->tap("sifremiUnuttumBtn");
        app->fill("telNoTextSifremiUnuttum", "5550000001");
        app->send({{"cmd", "tap"}, {"id", "sifremiUnuttumGonderBtn"}});
        app->acceptAlert("Bilgi");
        // Takes the link up to the next white space, as the service printed it, to be handed to
        // the client through openUrl.
        const std::string link = m_service->awaitDevLine(R"((kovalen://\S+))");
        ASSERT_FALSE(link.empty());
        app->send({{"cmd", "openUrl"}, {"url", link}});
        app->advance(400);
        EXPECT_TRUE(app->send({{"cmd", "find"}, {"id", "yeniSifreText"}}).value("visible", false));
        app->fill("yeniSifreText", "yeniOgrenci9");
        app->fill("yeniSifreTekrarText", "yeniOgrenci9");
        app->send({{"cmd", "tap"}, {"id", "yeniSifreGonderBtn"}});
        app->acceptAlert("Tebrikler");
        app->fill("telNoText", "5550000001");
        app->fill("sifreText", "yeniOgrenci9");
        app->send({{"cmd", "tap"}, {"id", "loginBtn"}});
        EXPECT_TRUE(app->waitForScene("homePage"));
    }
    // The old password no longer works.
    auto again = client("reset-old");
    ASSERT_TRUE(again->waitForScene("welcomePage"));
    again->fill("telNoText", "5550000001");
    again->fill("sifreText", "ogrenci123");
    again->send({{"cmd", "tap"}, {"id", "loginBtn"}});
    again->acceptAlert("Uyarı");
    // Dismissing the refusal must leave the client where it was, not signed in.
    EXPECT_EQ(again->send({{"cmd", "state"}}).value("scene", ""), "welcomePage");
}

} // namespace
