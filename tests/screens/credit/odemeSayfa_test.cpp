/*
 * Takes the card payment screen from form to bank page and back, against scripted answers of the
 * service. The form is filled through the harness and sent; an accepted answer carries HTML that
 * is written to a file and shown as a web page over the form. The addresses that page navigates to
 * then decide the outcome: a close marker returns to the form, a success marker goes to the home
 * screen. A test scripts the answer before it buys, and checks the request sent, the alerts, the
 * scene and whether the page file still exists.
 */
#include "screens/credit/odemeSayfa.h"
#include "tests/screens/credit/creditFixture.h"
#include "ui/pickerDialog.h"

#include <ctime>
#include <filesystem>

namespace kv::test {
namespace {

const char* kBankPage = "<!DOCTYPE html><html><body><form action=\"https://bank/3d\">Onayla</form></body></html>";

// The app on the payment screen for package 2, with the steps that the tests share. Each instance
// starts its own app, so nothing typed or logged carries over between cases.
struct Payment {
    std::unique_ptr<AppHarness> app;

    explicit Payment(bool withProfile = true) : app(startStudent(withProfile))
    {
        // The picture has to be scripted before the screen opens, because the screen is given its
        // address on opening.
        app->service().answerFile("creditpackages/big-p10.png", assetBytes(*app, kWidePicture));
        // EXPECT is used since a fatal assertion, which returns from its function, cannot stand in
        // a constructor.
        EXPECT_TRUE(
            app->openScreen("odemeSayfa", {{"creditPackageID", "2"},
                                           {"gorsel", app->service().filesUrl() + "creditpackages/big-p10.png"}}));
        app->advance(300);
    }
    std::string field(const std::string& id) { return app->fieldText(id); }
    // The form shows a mirror of each input. Tapping the mirror brings the real field forward for
    // typing, and the blur puts it back, so the next mirror can be tapped.
    void typeInto(const std::string& mirror, const std::string& field, const std::string& text)
    {
        app->tap(mirror);
        app->type(field, text);
        app->driver({{"cmd", "blur"}});
    }
    // Entries count from 1. The first wait lets the picker open and the second lets its overlay
    // fade, as an overlay still up would be in the way of the next tap.
    void choose(const std::string& box, int entry)
    {
        app->tap(box);
        app->advance(700);
        app->tap("pickerItem-" + std::to_string(entry));
        app->advance(700);
    }
    // Month entry 3 is March and year entry 5 is four years from now, as the first entry is the
    // current year. The terms are accepted in an alert, which must be answered before the form can
    // be used again.
    void fillForm()
    {
        typeInto("adSoyadInputGecici", "adSoyadInput", "Elif Yıldız");
        typeInto("kartNoGecici", "kartNoInput", "4111111111111111");
        typeInto("cvcInputGecici", "cvcInput", "123");
        choose("ayBtn", 3);
        choose("yilBtn", 5);
        tapBelow("kullanimSozlesmesiBtn");
        app->pressAlert("Tamam");
    }
    std::filesystem::path bankFile() { return app->tempDir() / OdemeSayfa::kBankPageFile; }
    nlohmann::json web(const std::string& url) { return app->driver({{"cmd", "web"}, {"navigate", url}}); }
    void scriptBuy(const nlohmann::json& answer) { app->service().answer("credit/package/buy/2", answer); }
    // The buttons lie under the fold of the form, as on a phone: a finger scrolls there first.
    void tapBelow(const std::string& id)
    {
        // Scrolling only when the button is hidden keeps repeated calls from dragging the form
        // further. The long wait lets the scroll come to rest, so the tap meets the button where
        // it stands.
        if (!app->isShown(id)) {
            app->driver({{"cmd", "drag"}, {"id", "odemeScroll"}, {"dx", 0}, {"dy", -600}, {"ms", 300}, {"steps", 10}});
            app->advance(1500);
        }
        app->tap(id);
    }
    // Needs an answer from scriptBuy and a complete form; with an item missing, the tap brings up
    // an alert and sends nothing.
    void buy()
    {
        tapBelow("odemeBtn");
        app->advance(100);
    }
};

int thisYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900.
    return local.tm_year + 1900;
}

TEST(OdemeSayfa, AnEmptyFormListsEveryMissingItemInOrder)
{
    Payment p;
    EXPECT_TRUE(p.app->isShown("paketGorsel"));
    EXPECT_FALSE(p.app->state()["activity"].get<bool>());
    p.tapBelow("odemeBtn");
    EXPECT_EQ(p.app->topAlert()["title"], "Hata");
    EXPECT_EQ(
        p.app->topAlert()["message"],
        "Bu alanları boş bırakmayın\n- Ad Soyad\n- Kredi Kartı Numarası\n- Cvc\n- Ay\n- Yıl\n- Kullanım Sözleşmesi");
    // The form is checked before anything is sent, so the service sees no request.
    EXPECT_TRUE(p.app->requests("credit/package/buy/2").empty());
}

TEST(OdemeSayfa, FieldsKeepTheirByteLimitsAndTheYearsStartNow)
{
    Payment p;
    p.app->tap("adSoyadInputGecici");
    // Pasted, 35 letters but 49 bytes: the 35th byte would be half of "ğ", so the name stops before it.
    p.app->driver(
        {{"cmd", "type"}, {"id", "adSoyadInput"}, {"text", "Şükrü Çağlar Öztürkoğlu Bağışçıoğlu"}, {"paste", true}});
    // These 26 letters take 34 bytes; the two of "ğ" would make 36, over the limit of 35.
    EXPECT_EQ(p.field("adSoyadInput"), "Şükrü Çağlar Öztürkoğlu Ba");
    p.app->driver({{"cmd", "blur"}});
    EXPECT_EQ(p.app->text("adSoyadInputGecici"), p.field("adSoyadInput"));
    EXPECT_FALSE(p.app->isShown("adSoyadInput")); // back behind its mirror

    // Typed letter by letter, 38 bytes: "ğ" does not fit in the last byte, and what comes after it is not
    // kept either (a name with a letter missing in the middle is worse than a shortened one).
    p.app->tap("adSoyadInputGecici");
    p.app->driver({{"cmd", "type"}, {"id", "adSoyadInput"}, {"text", ""}, {"clear", true}});
    p.app->type("adSoyadInput", "Elif Gülşah Yıldız-Çağlayanoğlu");
    // Again 34 bytes are kept. The "l" after "ğ" would fit in the free byte, which is why this
    // case shows that typing stops at the first letter that does not fit.
    EXPECT_EQ(p.field("adSoyadInput"), "Elif Gülşah Yıldız-Çağlayano");
    // Room made again by deleting takes letters again.
    p.app->driver({{"cmd", "type"}, {"id", "adSoyadInput"}, {"text", "Elif Y"}, {"clear", true}});
    EXPECT_EQ(p.field("adSoyadInput"), "Elif Y");
    p.app->driver({{"cmd", "blur"}});

    // Twenty digits go in and the first 16 stay, so surplus digits are cut from the end.
    p.typeInto("kartNoGecici", "kartNoInput", "41111111111111119999");
    EXPECT_EQ(p.field("kartNoInput"), "4111111111111111");
    p.typeInto("cvcInputGecici", "cvcInput", "12345");
    EXPECT_EQ(p.field("cvcInput"), "123");

    p.app->tap("yilBtn");
    p.app->advance(700);
    EXPECT_EQ(p.app->state()["overlay"], kPickerDialog);
    EXPECT_TRUE(p.app->showsText("Yıl Seçin"));
    EXPECT_TRUE(p.app->showsText(std::to_string(thisYear())));
    // The list has exactly 16 years, beginning with the current one.
    EXPECT_TRUE(p.app->find("pickerItem-16")["found"].get<bool>());
    EXPECT_FALSE(p.app->find("pickerItem-17")["found"].get<bool>());
    p.app->tap("pickerItem-1");
    p.app->advance(700);
    EXPECT_TRUE(p.app->showsText(std::to_string(thisYear())));
}

TEST(OdemeSayfa, TheBankPageDecidesWhereTheFormGoes)
{
    Payment p;
    p.scriptBuy({{"status", 1}, {"htmlData", kBankPage}, {"checkID", "c1"}});
    p.fillForm();
    p.buy();
    const auto sent = p.app->requests("credit/package/buy/2");
    ASSERT_EQ(sent.size(), 1u);
    // The body is form encoded: the space becomes "+" and each "ı" its two UTF-8 bytes, %C4%B1.
    // The month is sent with two digits and the year with four.
    EXPECT_EQ(sent[0].body, "cardHolder=Elif+Y%C4%B1ld%C4%B1z&cardNumber=4111111111111111&cardMonth=03&cardYear=" +
                                std::to_string(thisYear() + 4) + "&cardCvc=123");
    EXPECT_EQ(p.app->state()["webPage"]["file"], "data.html");
    ASSERT_TRUE(std::filesystem::exists(p.bankFile()));
    // Masking with all permission bits and comparing for equality also rules out access for group
    // and others, beyond showing that the owner can read and write.
    EXPECT_EQ((std::filesystem::status(p.bankFile()).permissions() & std::filesystem::perms::all),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(p.app->isShown("odemeTouchLayer"));

    // An address without a marker is let through and leaves the page open, so the bank can move
    // between its own steps.
    EXPECT_EQ(p.web("https://bank/3d/acs"), (nlohmann::json{{"ok", true}, {"allowed", true}, {"closed", false}}));
    EXPECT_EQ(p.web("https://bank/result/zorvex:close")["closed"], true);
    EXPECT_FALSE(p.app->find("odemeTouchLayer")["found"].get<bool>());
    EXPECT_EQ(p.field("kartNoInput"), "4111111111111111"); // the form keeps its values
    EXPECT_EQ(p.app->scene(), "odemeSayfa");

    // The form still holds its values, so it is sent again without being refilled.
    p.buy(); // a second attempt is a new request and a new page
    EXPECT_EQ(p.app->requests("credit/package/buy/2").size(), 2u);
    // A page that fails to load closes like a cancelled one, back to the form.
    p.app->driver({{"cmd", "webError"}, {"message", "net::ERR_CONNECTION_RESET"}});
    EXPECT_EQ(p.app->state()["webPage"], nullptr);
    EXPECT_EQ(p.app->scene(), "odemeSayfa");

    p.buy();
    EXPECT_EQ(p.web("zorvex:close/zorvex:success")["closed"], true); // both markers: home
    EXPECT_TRUE(p.app->waitForScene("homePage"));
    // Leaving the payment screen removes the page file from disk.
    EXPECT_FALSE(std::filesystem::exists(p.bankFile()));

    // Card data reach no console line and no trail entry.
    for (const auto& line : p.app->consoleLines()) {
        EXPECT_EQ(line.find("4111"), std::string::npos) << line;
        EXPECT_EQ(line.find("cardCvc"), std::string::npos) << line;
    }
    EXPECT_EQ(globals().actions.getActions().find("4111"), std::string::npos);
}

TEST(OdemeSayfa, APaidPurchaseEndsOnTheHomeWithTheServicesWord)
{
    struct Case {
        const char* message;
        // An empty message from the service falls back to the screen's own text, so the alert is
        // not blank.
        const char* shown;
    } cases[] = {{"Hesabınıza 10 kredi yüklendi.", "Hesabınıza 10 kredi yüklendi."}, {"", "Ödemeniz onaylandı."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Payment p;
        p.scriptBuy({{"status", 1}, {"message", c.message}, {"htmlData", kBankPage}, {"checkID", "c1"}});
        p.fillForm();
        p.buy();
        ASSERT_NE(p.app->state()["webPage"], nullptr);
        EXPECT_TRUE(p.app->alerts().empty()) << "nothing is said before the bank has confirmed";
        // The message came with the answer to the purchase and is held back until this marker
        // arrives.
        EXPECT_EQ(p.web("https://bank/result/zorvex:success")["closed"], true);
        ASSERT_TRUE(p.app->waitForScene("homePage"));
        ASSERT_EQ(p.app->alerts().size(), 1u);
        EXPECT_EQ(p.app->topAlert()["title"], "Tebrikler!");
        EXPECT_EQ(p.app->topAlert()["message"], c.shown);
        p.app->pressAlert("Tamam");
        EXPECT_EQ(p.app->scene(), "homePage");
    }
}

TEST(OdemeSayfa, TheBackKeyClosesTheBankPageAndLeavingClosesItToo)
{
    Payment p;
    // This answer has no checkID, and the page opens all the same.
    p.scriptBuy({{"status", 1}, {"htmlData", kBankPage}});
    p.fillForm();
    p.buy();
    ASSERT_NE(p.app->state()["webPage"], nullptr);
    // The page takes the key before the form does: it closes, and the question about leaving the
    // payment does not appear.
    EXPECT_EQ(p.app->key("back")["consumed"], nlohmann::json::array({true, true}));
    EXPECT_EQ(p.app->state()["webPage"], nullptr);
    EXPECT_TRUE(p.app->alerts().empty());
    EXPECT_EQ(p.app->scene(), "odemeSayfa");

    p.buy();
    ASSERT_NE(p.app->state()["webPage"], nullptr);
    // Changing the screen directly skips that question, so the page and its file must go with the
    // screen itself, not with the answer to an alert.
    p.app->platform().screens->gotoScreen("krediSayfa", {Effect::SlideFromLeft, 400, nlohmann::json::object()});
    EXPECT_EQ(p.app->state()["webPage"], nullptr);
    EXPECT_FALSE(std::filesystem::exists(p.bankFile()));
}

TEST(OdemeSayfa, RefusalsAndUnusableAnswersKeepTheForm)
{
    // Status 3 is handled like a refusal and shows the service's first error. Status 1 without a
    // page, or with one of 5 << 20 = 5242880 bytes, opens nothing and says nothing.
    struct Case {
        const char* name;
        nlohmann::json answer;
        const char* alert; // "" for none
    } cases[] = {
        {"refused", {{"status", 0}, {"errors", {"Kart numarası geçersiz."}}}, "Kart numarası geçersiz."},
        {"other status", {{"status", 3}, {"errors", {"Banka yanıt vermedi."}}}, "Banka yanıt vermedi."},
        {"no htmlData", {{"status", 1}}, ""},
        {"5 MB page", {{"status", 1}, {"htmlData", std::string(5 << 20, 'x')}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Payment p;
        p.scriptBuy(c.answer);
        p.fillForm();
        p.buy();
        EXPECT_EQ(p.app->state()["webPage"], nullptr);
        EXPECT_FALSE(std::filesystem::exists(p.bankFile()));
        // An empty expected text means that no alert may be present, not one with an empty
        // message.
        if (*c.alert) {
            EXPECT_EQ(p.app->topAlert()["title"], "Hata");
            EXPECT_EQ(p.app->topAlert()["message"], c.alert);
        } else {
            EXPECT_TRUE(p.app->alerts().empty());
        }
        EXPECT_EQ(p.field("adSoyadInput"), "Elif Yıldız");
        // The busy indicator must be off again after each failure, or the kept form would still
        // look busy.
        EXPECT_FALSE(p.app->state()["activity"].get<bool>());
    }
}

TEST(OdemeSayfa, LeavingAsksFirstAndAMissingPictureStillGivesTheForm)
{
    auto app = startStudent();
    // No answer is scripted for this picture, so loading it fails; the form has to appear without
    // it and with the busy indicator off.
    ASSERT_TRUE(app->openScreen(
        "odemeSayfa", {{"creditPackageID", "2"}, {"gorsel", app->service().filesUrl() + "creditpackages/none.png"}}));
    app->advance(300);
    EXPECT_FALSE(app->state()["activity"].get<bool>());
    EXPECT_FALSE(app->find("paketGorsel")["found"].get<bool>());
    EXPECT_TRUE(app->isShown("vazgecBtn")); // without the picture the form starts right under the header
    app->tap("vazgecBtn");
    EXPECT_EQ(app->topAlert()["message"], "Ödeme yapamadan çıkmak istediğinize emin misiniz ?");
    // Declining keeps the screen, which the back key then proves by raising the question again.
    // Accepting leads to the credit screen, not to the home screen as a paid purchase does.
    app->pressAlert("İptal");
    app->key("back");
    EXPECT_EQ(app->topAlert()["title"], "Uyarı!");
    app->pressAlert("Tamam");
    EXPECT_TRUE(app->waitForScene("krediSayfa"));
}

} // namespace
} // namespace kv::test
