/*
 * Tests the SMS confirmation panel: the 90-second wait before another code can be requested, the
 * code entry, the sign-in that follows a confirmation, and leaving the panel. The tests run on the
 * WelcomeTest fixture under another name, and startApp comes first because it creates the harness
 * that the other calls use. Most reach the panel by registering; one gets there through a login
 * that the service refuses with showPhoneConfirmWindow. The phone number and password entered on
 * the way are what the panel's own requests and the later login send.
 */
#include "tests/screens/account/welcomeFixture.h"

namespace kv::test {
namespace {

using SmsPanel = WelcomeTest;

// The label shows 90 minus the whole seconds since the panel appeared: 1100 ms gives 89, 89100 ms
// gives 1, and at 90200 ms it is gone. The sums include the 400 ms spent in
// reachSmsPanelByRegistering, so changing that wait shifts every checkpoint here.
TEST_F(SmsPanel, CodeRequestStaysDisabledForNinetySeconds)
{
    startApp();
    app().service().answer("user/register/sms/request", nlohmann::json{{"status", 1}, {"message", "Kod gönderildi"}});
    reachSmsPanelByRegistering();
    // The panel was shown 400 ms ago.
    EXPECT_EQ(text("kodIsteSayac"), "90 SN");
    EXPECT_NEAR(app().find("kodIsteBtn").value("alpha", 0.0), 0.6, 1e-9);
    // A tap during the wait must send nothing; the 100 ms afterwards give a wrongly sent request
    // time to be recorded.
    app().tap("kodIsteBtn");
    app().advance(100);
    EXPECT_TRUE(app().requests("user/register/sms/request").empty());

    app().advance(600); // 1100 ms after showing
    EXPECT_EQ(text("kodIsteSayac"), "89 SN");
    app().advance(88000); // 89100 ms
    EXPECT_EQ(text("kodIsteSayac"), "1 SN");
    app().tap("kodIsteBtn");
    app().advance(100);
    EXPECT_TRUE(app().requests("user/register/sms/request").empty());

    app().advance(1000); // 90200 ms
    EXPECT_FALSE(isVisible("kodIsteSayac"));
    EXPECT_NEAR(app().find("kodIsteBtn").value("alpha", 0.0), 1.0, 1e-9);
    app().tap("kodIsteBtn");
    app().advance(100);
    const auto sent = app().requests("user/register/sms/request");
    ASSERT_EQ(sent.size(), 1u);
    // The number comes from the registration form that the fixture filled in; the panel does not
    // ask for it.
    EXPECT_EQ(sent[0].form, (FormFields{{"mobilePhone", "5551112233"}}));
    EXPECT_EQ(topAlert().value("title", ""), "Bilgi");
    EXPECT_EQ(topAlert().value("message", ""), "Kod gönderildi");
    // A granted request starts the wait again.
    EXPECT_EQ(text("kodIsteSayac"), "90 SN");
}

TEST_F(SmsPanel, EmptyCodeIsRefusedOnTheDevice)
{
    startApp();
    reachSmsPanelByRegistering();
    app().tap("smsOnayBtn");
    EXPECT_EQ(topAlert().value("title", ""), "HATA");
    EXPECT_EQ(topAlert().value("message", ""), "Lütfen sms ile gelen kodu girin");
    // The clock moves on before the check, so that a request sent in spite of the alert would show
    // up.
    app().advance(100);
    EXPECT_TRUE(app().requests("user/register/sms/confirm").empty());
}

TEST_F(SmsPanel, ConfirmationAfterRegistrationSignsInWithoutRetyping)
{
    startApp();
    app().service().answer("user/register/sms/confirm", nlohmann::json{{"status", 1}, {"message", "Onaylandı"}});
    // The group decides where the login lands: "3" leads to homePage here, and "2" leads to
    // homePageOgretmen in the next test.
    app().service().answer("user/login", nlohmann::json{{"status", 1}, {"userData", {{"userGroupID", "3"}}}});
    reachSmsPanelByRegistering();
    fill("kodText", "123456"); // a sixth digit is cut away
    EXPECT_EQ(fieldText("kodText"), "12345");
    app().tap("smsOnayBtn");
    app().advance(100);
    EXPECT_EQ(app().requests("user/register/sms/confirm").at(0).form,
              (FormFields{{"mobilePhone", "5551112233"}, {"pin", "12345"}}));
    EXPECT_EQ(topAlert().value("title", ""), "Tebrikler");
    // Pressing "Tamam" starts the login, which uses the number and password from the registration
    // form.
    app().pressAlert("Tamam");
    ASSERT_TRUE(app().waitForScene("homePage", 2000));
    EXPECT_EQ(app().requests("user/login").at(0).form,
              (FormFields{{"mobilePhone", "5551112233"}, {"password", "gizli123"}}));
}

TEST_F(SmsPanel, UnconfirmedLoginGoesThroughSmsAndLogsInAgain)
{
    startApp();
    int logins = 0;
    // The same path has to answer differently in turn, so a counter picks the body: the first
    // login is refused and asks for phone confirmation, any later one succeeds.
    app().service().answer("user/login", [&logins](const RecordedRequest&) {
        CannedAnswer a;
        a.body =
            ++logins == 1
                ? nlohmann::json{{"status", 0}, {"errors", {"Telefon onaylanmamış"}}, {"showPhoneConfirmWindow", 1}}
                      .dump()
                : nlohmann::json{{"status", 1}, {"userData", {{"userGroupID", "2"}}}}.dump();
        return a;
    });
    app().service().answer("user/register/sms/confirm", nlohmann::json{{"status", 1}, {"message", "Onaylandı"}});
    fill("telNoText", "5550000002");
    fill("sifreText", "ogretmen123");
    app().tap("loginBtn");
    app().advance(100);
    EXPECT_EQ(topAlert().value("message", ""), "Telefon onaylanmamış");
    // The panel opens once the refusal is acknowledged; the 400 ms let it settle before the code
    // is typed.
    app().pressAlert("Tamam");
    app().advance(400);
    EXPECT_TRUE(isVisible("kodText"));
    fill("kodText", "54321");
    app().tap("smsOnayBtn");
    app().advance(100);
    app().pressAlert("Tamam");
    ASSERT_TRUE(app().waitForScene("homePageOgretmen", 2000));
    const auto sent = app().requests("user/login");
    ASSERT_EQ(sent.size(), 2u);
    // The repeated login must carry the same number and password as the first, although nothing
    // was typed again.
    EXPECT_EQ(sent[1].form, sent[0].form);
}

TEST_F(SmsPanel, GirisAsksBeforeLeavingAndKayitOlDoesNothing)
{
    startApp();
    reachSmsPanelByRegistering();
    // The registration tab is inert while the panel is up: it neither switches the view nor asks
    // anything.
    tapAndSettle("kayitOlBtnEtkiAlan");
    EXPECT_TRUE(isVisible("kodText"));
    EXPECT_TRUE(app().alerts().empty());

    app().tap("girisBtnEtkiAlan");
    auto alert = topAlert();
    EXPECT_EQ(alert.value("title", ""), "Uyarı");
    // The space at the end belongs to the expected text; the comparison is exact.
    EXPECT_EQ(alert.value("message", ""), "Sms onaylama ekranından çıkmak istediğinize emin misiniz ? ");
    EXPECT_EQ(alert["buttons"], nlohmann::json({"Evet", "İptal"}));
    app().pressAlert("İptal");
    app().advance(400);
    EXPECT_TRUE(isVisible("kodText"));

    // The question is raised a second time because "İptal" dismissed the first; only "Evet" leads
    // back to the login fields.
    app().tap("girisBtnEtkiAlan");
    app().pressAlert("Evet");
    app().advance(400);
    EXPECT_FALSE(isVisible("kodText"));
    EXPECT_TRUE(isVisible("telNoText"));
}

} // namespace
} // namespace kv::test
