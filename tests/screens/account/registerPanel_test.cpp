/*
 * Covers the registration panel from validation to the SMS panel, along with the class picker and
 * the tab bar as seen from it. fillRegistration fills the form except for the items named to it,
 * and a test then taps registerBtn and reads the alert or the recorded request. The picker is an
 * overlay over the panel: while it is open the panel's native fields are hidden, and a touch on
 * the tab bar goes to the picker.
 */
#include "app/globals.h"
#include "tests/screens/account/welcomeFixture.h"

namespace kv::test {
namespace {

using RegisterPanel = WelcomeTest;

TEST_F(RegisterPanel, ValidationListsEveryMissingItemInOrder)
{
    const std::string head = "Bu alanları boş bırakmayın";
    struct Case {
        // IDs of the items to skip; lines holds their labels in the order in which the alert must
        // list them.
        std::vector<std::string> leaveEmpty;
        std::string lines;
    } cases[] = {
        {{"adSoyadText", "gsmNoText", "sinifSecText", "sifreTextRegister", "sifreTextRegister2",
          "kullanimSozlesmesiBtn"},
         "\nAD SOYAD\nGSM NO\nSINIF\nŞİFRE\nŞİFRE TEKRAR\nKULLANIM SÖZLEŞMESİ"},
        {{"adSoyadText"}, "\nAD SOYAD"},
        {{"gsmNoText"}, "\nGSM NO"},
        {{"sinifSecText"}, "\nSINIF"},
        {{"sifreTextRegister"}, "\nŞİFRE"},
        {{"sifreTextRegister2"}, "\nŞİFRE TEKRAR"},
        {{"kullanimSozlesmesiBtn"}, "\nKULLANIM SÖZLEŞMESİ"},
        {{"gsmNoText", "kullanimSozlesmesiBtn"}, "\nGSM NO\nKULLANIM SÖZLEŞMESİ"},
    };
    for (const auto& c : cases) {
        startApp();
        fillRegistration(c.leaveEmpty);
        app().tap("registerBtn");
        const auto alert = topAlert();
        EXPECT_EQ(alert.value("title", ""), "Hata") << c.lines;
        EXPECT_EQ(alert.value("message", ""), head + c.lines);
        // An alert alone does not prove that nothing was sent, so a request gets 100 ms to appear.
        app().advance(100);
        EXPECT_TRUE(app().requests("user/register").empty());
    }
}

TEST_F(RegisterPanel, SendsTheFormInOrderAndLeadsToTheSmsPanel)
{
    startApp();
    reachSmsPanelByRegistering();
    const auto sent = app().requests("user/register");
    ASSERT_EQ(sent.size(), 1u);
    // The form carries no trace of the terms switch, although registering without it is refused
    // before sending.
    EXPECT_EQ(sent[0].form, (FormFields{{"mobilePhone", "5551112233"},
                                        {"classID", "6"},
                                        {"nameSurname", "Ayşe Yılmaz"},
                                        {"password", "gizli123"},
                                        {"password2", "gizli123"}}));
    EXPECT_TRUE(isVisible("kodText"));
    EXPECT_FALSE(isVisible("adSoyadText"));
    const auto screens = analyticsScreens();
    // Looked for anywhere in the list, as other screens may have been reported too.
    EXPECT_NE(std::find(screens.begin(), screens.end(), "/smsOnay"), screens.end());
}

TEST_F(RegisterPanel, RefusalShowsHataWithTheFirstError)
{
    startApp();
    app().service().answer("user/register", nlohmann::json{{"status", 0}, {"errors", {"Bu numara kayıtlı"}}});
    fillRegistration();
    app().tap("registerBtn");
    app().advance(100);
    EXPECT_EQ(topAlert().value("title", ""), "Hata");
    EXPECT_EQ(topAlert().value("message", ""), "Bu numara kayıtlı");
    // The panel stays, so the user can correct the form.
    EXPECT_TRUE(isVisible("adSoyadText"));
}

TEST_F(RegisterPanel, TermsSwitchShowsTheTermsOnlyWhenSwitchedOn)
{
    startApp();
    tapAndSettle("kayitOlBtnEtkiAlan");
    app().tap("kullanimSozlesmesiBtn");
    const auto alert = topAlert();
    EXPECT_EQ(alert.value("title", ""), "Kullanım Sözleşmesi");
    EXPECT_FALSE(alert.value("message", "").empty());
    // Closed before the second tap, so the empty list below speaks for the switch being turned off
    // and not for the first alert.
    app().pressAlert("Tamam");
    app().tap("kullanimSozlesmesiBtn");
    EXPECT_TRUE(app().alerts().empty());
}

TEST_F(RegisterPanel, PickerDismissedByTheBackgroundLeavesSinif)
{
    startApp();
    tapAndSettle("kayitOlBtnEtkiAlan");
    tapAndSettle("sinifSecText");
    ASSERT_EQ(app().state()["overlay"], "pickerDialog.pickerDialog");
    // The registration's native fields are drawn above overlays, so they are out of the way.
    EXPECT_FALSE(isVisible("adSoyadText"));

    touchAt(40, 1100); // beside the list
    app().advance(500);
    EXPECT_TRUE(app().state()["overlay"].is_null());
    EXPECT_EQ(text("sinifSecText"), "SINIF");
    EXPECT_TRUE(isVisible("adSoyadText"));
    EXPECT_EQ(globalVars().pickerSecimText, "");
}

TEST_F(RegisterPanel, TabPressesAreIgnoredWhileThePickerIsOpen)
{
    startApp();
    tapAndSettle("kayitOlBtnEtkiAlan");
    tapAndSettle("sinifSecText");
    (void)analyticsScreens();
    // A touch on the tab bar lands on the picker's backdrop: it closes the picker, nothing else.
    app().tap("tab4");
    app().advance(100);
    // The read before the press, whose result is thrown away, empties the list, so an entry here
    // would have to come from the press.
    EXPECT_EQ(analyticsScreens(), std::vector<std::string>{});
    app().advance(600);
    EXPECT_FALSE(isVisible("adSoyadTextIletisim"));
    EXPECT_EQ(text("sinifSecText"), "SINIF");
    // Once the picker has gone the tabs answer again.
    tapAndSettle("tab4");
    EXPECT_TRUE(isVisible("adSoyadTextIletisim"));
}

} // namespace
} // namespace kv::test
