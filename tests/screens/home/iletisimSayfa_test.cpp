/*
 * Checks the contact screen: the fields it fills in by itself, the refusal of an incomplete form,
 * the focus by touch, the length limit of the message and the way home after sending. Each test
 * reaches the screen with openContact, which goes through the home's menu, and tests that look at
 * a field's content read it with fieldText.
 */
#include "tests/screens/home/homeFixture.h"

namespace kv::test {
namespace {

// The 300 ms let the menu finish its slide, since iletisimBtn ignores taps before that. EXPECT is
// used because ASSERT cannot stand in a function that returns a value.
std::unique_ptr<AppHarness> openContact(const std::string& role)
{
    auto app = startHome(role);
    app->tap("yanMenuBtn");
    app->advance(300);
    app->tap("iletisimBtn");
    EXPECT_TRUE(app->waitForScene("iletisimSayfa"));
    return app;
}

std::string fieldText(AppHarness& app, const std::string& id)
{
    return app.driver({{"cmd", "field"}, {"id", id}}).value("text", "");
}

TEST(IletisimSayfa, PrefillsNameAndPhoneFromTheSignInFile)
{
    auto app = openContact("3");
    const auto heading = app->find("iletisimText");
    EXPECT_TRUE(heading.value("visible", false)) << "the İLETİŞİM heading is not shown: " << heading.dump();
    EXPECT_EQ(fieldText(*app, "adSoyadTextIletisim"), "Ayşe Yılmaz");
    EXPECT_EQ(fieldText(*app, "gsmNoTextIletisim"), "5551234567");
    EXPECT_EQ(fieldText(*app, "emailTextletisim"), "E-POSTA");
    EXPECT_EQ(fieldText(*app, "aciklamaTextIletisim"), "AÇIKLAMA");
    app->tap("formGonderBtn");
    const auto alerts = app->alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["title"], "Hata");
    // An untouched field shows its label as its text. The form must take such a label for a blank,
    // so exactly the two fields without a prefilled value are named.
    EXPECT_EQ(alerts[0]["message"], "Bu alanları boş bırakmayın\nE-POSTA\nAÇIKLAMA");
    EXPECT_TRUE(app->requests("contact").empty());
}

TEST(IletisimSayfa, ATapAnywhereInTheMessageBoxFocusesTheMessage)
{
    auto app = openContact("3");
    const auto bounds = app->find("aciklamaTextIletisim").value("bounds", nlohmann::json::array());
    ASSERT_EQ(bounds.size(), 4u);
    const double x = bounds[0].get<double>() + bounds[2].get<double>() / 2;
    // Aims at 80% of the height, far below the first line, to prove that the whole box takes the
    // touch.
    app->touchAt(x, bounds[1].get<double>() + 0.8 * bounds[3].get<double>());
    EXPECT_TRUE(app->driver({{"cmd", "field"}, {"id", "aciklamaTextIletisim"}}).value("focused", false))
        << "a tap at 80% of the box's height left it unfocused";
    EXPECT_EQ(fieldText(*app, "aciklamaTextIletisim"), "") << "the label goes when the box takes the keyboard";
}

TEST(IletisimSayfa, MessageKeepsAThousandBytesAndNeverSplitsALetter)
{
    // The limit counts bytes, and "ş" takes two in UTF-8: 999 + 2 = 1001, so the letter is dropped
    // whole and 999 bytes remain.
    struct Case {
        std::string typed;
        std::string kept;
    } cases[] = {
        {std::string(1000, 'a'), std::string(1000, 'a')},
        {std::string(1001, 'a'), std::string(1000, 'a')},
        {std::string(999, 'a') + "ş", std::string(999, 'a')},
    };
    auto app = openContact("3");
    app->tap("aciklamaTextIletisimGecici");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.size());
        // One app serves all rows, so each paste first clears what the row before it left.
        app->driver(
            {{"cmd", "type"}, {"id", "aciklamaTextIletisim"}, {"text", c.typed}, {"paste", true}, {"clear", true}});
        EXPECT_EQ(fieldText(*app, "aciklamaTextIletisim"), c.kept);
    }
}

TEST(IletisimSayfa, SentMessageReturnsToTheHomeOfTheRole)
{
    struct Case {
        std::string role, home;
    } cases[] = {{"3", "homePage"}, {"2", "homePageOgretmen"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        auto app = openContact(c.role);
        app->service().answer("contact", nlohmann::json{{"status", 1}, {"message", "Mesajınız alındı."}});
        app->tap("emailTextIletisimGecici");
        app->type("emailTextletisim", "a@b.com");
        app->tap("aciklamaTextIletisimGecici");
        app->type("aciklamaTextIletisim", "Merhaba");
        app->driver({{"cmd", "blur"}});
        app->tap("formGonderBtn");
        app->advance(100);
        ASSERT_EQ(app->alerts().size(), 1u);
        EXPECT_EQ(app->alerts()[0]["title"], "Tebrikler");
        const auto sent = app->requests("contact");
        ASSERT_EQ(sent.size(), 1u);
        // The name was never typed: the prefilled value is sent, and it differs with the role.
        EXPECT_EQ(sent[0].formValue("nameSurname"), c.role == "3" ? "Ayşe Yılmaz" : "Mehmet Öğretmen");
        EXPECT_EQ(sent[0].formValue("message"), "Merhaba");
        // The way home is taken after the alert is closed.
        app->pressAlert("Tamam");
        EXPECT_TRUE(app->waitForScene(c.home));
    }
}

} // namespace
} // namespace kv::test
