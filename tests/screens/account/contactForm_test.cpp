/*
 * Drives the contact tab of the running app as a user would: open tab4, fill the four fields, tap
 * the send button, then read the alert and the "contact" requests. Each test starts the app
 * afresh, and a service answer has to be set before the form is sent. Time moves only as the test
 * asks for it, so advance() has to follow an action before its request or transition can be
 * checked.
 */
#include "app/globals.h"
#include "tests/screens/account/welcomeFixture.h"

namespace kv::test {
namespace {

using ContactTab = WelcomeTest;

// In the order in which the validation alert lists the fields.
const char* const kFields[4] = {"adSoyadTextIletisim", "gsmNoTextIletisim", "emailTextletisim", "aciklamaTextIletisim"};

// Meant for the ids in kFields only: an id that matches none of the first three gets the message
// field.
NativeField* globalsFieldFor(const std::string& id)
{
    auto& g = globals();
    if (id == "adSoyadTextIletisim")
        return g.adSoyadTextIletisim;
    if (id == "gsmNoTextIletisim")
        return g.gsmNoTextIletisim;
    if (id == "emailTextletisim")
        return g.emailTextletisim;
    return g.aciklamaTextIletisim;
}

TEST_F(ContactTab, FieldsStayTransparentUntilTheTabIsOpened)
{
    startApp();
    for (const char* id : kFields) {
        // The default of -1 makes a missing alpha fail the check instead of passing as
        // transparent.
        EXPECT_EQ(app().find(id).value("alpha", -1.0), 0.0) << id;
        // The fields are created at start-up and only hidden, so globals already points to them
        // before the tab is opened.
        EXPECT_NE(globalsFieldFor(id), nullptr) << id;
    }
    tapAndSettle("tab4");
    for (const char* id : kFields)
        EXPECT_TRUE(isVisible(id)) << id;
}

TEST_F(ContactTab, ValidationNamesEachFieldStillShowingItsLabel)
{
    // typed lists what is filled in and leaves the rest alone; lines is what the alert must add to
    // its fixed text. In the third case the name field is given its own label as text, "AD SOYAD",
    // and still counts as empty.
    struct Case {
        std::vector<std::pair<const char*, const char*>> typed;
        const char* lines;
    } cases[] = {
        {{}, "\nAD SOYAD\nGSM NO\nE-POSTA\nAÇIKLAMA"},
        {{{"adSoyadTextIletisim", "Ali"}, {"gsmNoTextIletisim", "555"}, {"emailTextletisim", "a@b.c"}}, "\nAÇIKLAMA"},
        {{{"adSoyadTextIletisim", "AD SOYAD"},
          {"gsmNoTextIletisim", "555"},
          {"emailTextletisim", "a@b.c"},
          {"aciklamaTextIletisim", "Merhaba"}},
         "\nAD SOYAD"},
        {{{"adSoyadTextIletisim", "Ali"}, {"aciklamaTextIletisim", "Merhaba"}}, "\nGSM NO\nE-POSTA"},
    };
    for (const auto& c : cases) {
        // Started anew for each case, since the fields keep their texts.
        startApp();
        tapAndSettle("tab4");
        for (const auto& [id, value] : c.typed)
            fill(id, value);
        app().tap("formGonderBtn");
        EXPECT_EQ(topAlert().value("title", ""), "Hata") << c.lines;
        EXPECT_EQ(topAlert().value("message", ""), std::string("Bu alanları boş bırakmayın") + c.lines);
        // Gives a request time to go out before checking that there was none.
        app().advance(100);
        EXPECT_TRUE(app().requests("contact").empty());
    }
}

TEST_F(ContactTab, SendsTheFormAndReturnsToTheFirstTab)
{
    startApp();
    app().service().answer("contact", nlohmann::json{{"status", 1}, {"message", "Mesajınız alındı"}});
    tapAndSettle("tab4");
    // The &, + and = in these texts have a meaning in form encoding and must arrive exactly as
    // typed.
    fill("adSoyadTextIletisim", "Ali Veli & Co");
    fill("gsmNoTextIletisim", "5550000001");
    fill("emailTextletisim", "ali@example.com");
    fill("aciklamaTextIletisim", "Bir sorum var: 2+2=?");
    app().tap("formGonderBtn");
    app().advance(100);
    // at(0) throws if nothing was sent, which fails the test at this point.
    EXPECT_EQ(app().requests("contact").at(0).form, (FormFields{{"nameSurname", "Ali Veli & Co"},
                                                                {"email", "ali@example.com"},
                                                                {"mobilePhone", "5550000001"},
                                                                {"message", "Bir sorum var: 2+2=?"}}));
    EXPECT_EQ(topAlert().value("title", ""), "Tebrikler");
    EXPECT_EQ(topAlert().value("message", ""), "Mesajınız alındı");
    app().pressAlert("Tamam");
    // The return to the first tab begins when the alert is dismissed and needs time to finish.
    app().advance(400);
    EXPECT_TRUE(isVisible("telNoText"));
    EXPECT_FALSE(isVisible("adSoyadTextIletisim"));
    EXPECT_EQ(fieldText("adSoyadTextIletisim"), "Ali Veli & Co"); // the fields keep their texts
}

TEST_F(ContactTab, RefusalShowsUyariAndKeepsTheForm)
{
    startApp();
    // A status of 0 is a refusal; the alert then shows the text from errors under another title,
    // and the tab stays open.
    app().service().answer("contact", nlohmann::json{{"status", 0}, {"errors", {"E-posta geçersiz"}}});
    tapAndSettle("tab4");
    for (const char* id : kFields)
        fill(id, std::string(id) == "gsmNoTextIletisim" ? "5" : "x"); // the phone takes digits only
    app().tap("formGonderBtn");
    app().advance(100);
    EXPECT_EQ(topAlert().value("title", ""), "Uyarı");
    EXPECT_EQ(topAlert().value("message", ""), "E-posta geçersiz");
    app().pressAlert("Tamam");
    EXPECT_TRUE(isVisible("formGonderBtn"));
}

TEST_F(ContactTab, MessageKeepsAThousandBytesAndCutsTheNext)
{
    startApp();
    tapAndSettle("tab4");
    // The limit counts bytes, not letters: "ş" takes two in UTF-8, so 998 + 2 is exactly 1000 and
    // all of it stays.
    const std::string thousand(998, 'a');
    app().driver({{"cmd", "type"}, {"id", "aciklamaTextIletisim"}, {"text", thousand + "ş"}, {"paste", true}});
    EXPECT_EQ(fieldText("aciklamaTextIletisim"), thousand + "ş");
    // One more byte would make 1001, so the text must not change.
    app().type("aciklamaTextIletisim", "b");
    EXPECT_EQ(fieldText("aciklamaTextIletisim"), thousand + "ş");
    // 999 + 2 is 1001 bytes. Cutting at 1000 would split the "ş", so the whole letter goes and 999
    // bytes remain. clear removes the earlier text first.
    app().driver({{"cmd", "type"},
                  {"id", "aciklamaTextIletisim"},
                  {"text", std::string(999, 'c') + "ş"},
                  {"clear", true},
                  {"paste", true}});
    EXPECT_EQ(fieldText("aciklamaTextIletisim"), std::string(999, 'c')); // never half a letter
}

} // namespace
} // namespace kv::test
