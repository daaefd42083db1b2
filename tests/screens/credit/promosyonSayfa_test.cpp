/*
 * Drives the promotion code screen the way a person would and checks what the screen shows and
 * what it sends. Each test, and in loops each case, builds its own Codes, so boxes, alerts and
 * recorded requests start fresh. Input goes in as typing, pastes, taps and keys; results are read
 * back from the boxes, the alerts and the recorded requests. Where the service's answer matters it
 * is scripted before the button is pressed, and advance() then lets the answer arrive before the
 * alert is read.
 */
#include "tests/screens/credit/creditFixture.h"

namespace kv::test {
namespace {

// The app member is initialised before the constructor body, which already needs it to open the
// screen. A failed opening is recorded by EXPECT and the test goes on, since ASSERT cannot be used
// in a constructor.
struct Codes {
    std::unique_ptr<AppHarness> app = startStudent();
    Codes() { EXPECT_TRUE(app->openScreen("promosyonSayfa")); }

    nlohmann::json box(int n) { return app->driver({{"cmd", "field"}, {"id", "kod" + std::to_string(n)}}); }
    // An answer without this key counts as not focused; text() likewise falls back to an empty
    // string.
    bool focused(int n) { return box(n).value("focused", false); }
    std::string text(int n) { return box(n).value("text", ""); }
    void paste(int n, const std::string& text)
    {
        app->driver({{"cmd", "type"}, {"id", "kod" + std::to_string(n)}, {"text", text}, {"paste", true}});
    }
    void fillCode(const char* code)
    {
        // Box n takes four characters from offset (n - 1) * 4, so box 3 of "1507373842199208"
        // reads from offset 8 and gets "4219". The code must hold at least 16 characters, because
        // each piece is copied by length without looking for the end of the string.
        for (int n = 1; n <= 4; ++n)
            app->type("kod" + std::to_string(n), std::string(code + (n - 1) * 4, 4));
    }
};

TEST(PromosyonSayfa, FullBoxesHandTheKeyboardOnAndTheFourthClosesIt)
{
    Codes c;
    // Three digits leave the keyboard where it is; only the fourth moves it to the next box.
    c.app->type("kod1", "123");
    EXPECT_TRUE(c.focused(1));
    c.app->type("kod1", "4");
    EXPECT_TRUE(c.focused(2));
    c.paste(2, "567890"); // six digits: the first four stay, the keyboard moves on
    EXPECT_EQ(c.text(2), "5678");
    EXPECT_TRUE(c.focused(3));
    c.app->type("kod3", "9012");
    c.app->type("kod4", "3456");
    EXPECT_FALSE(c.focused(4));
    // A fourth box without focus could also mean that another box took it, so the platform is
    // asked too: nobody may hold the keyboard.
    EXPECT_EQ(c.app->platform().natives->keyboardFocus(), nullptr);
    EXPECT_EQ(c.text(1) + c.text(2) + c.text(3) + c.text(4), "1234567890123456");
}

TEST(PromosyonSayfa, AWholeCodePastedIntoAnyBoxFillsAllFour)
{
    for (const char* pasted : {"1507-3738-4219-9208", "1507373842199208", "1507 3738 4219 9208"}) {
        SCOPED_TRACE(pasted);
        Codes c;
        // Digits already in box 1 must be replaced, not kept in front of the code, and the paste
        // goes into box 3 to show that filling still starts at box 1.
        c.app->type("kod1", "99");
        c.paste(3, pasted);
        EXPECT_EQ(c.text(1), "1507");
        EXPECT_EQ(c.text(2), "3738");
        EXPECT_EQ(c.text(3), "4219");
        EXPECT_EQ(c.text(4), "9208");
        EXPECT_EQ(c.app->platform().natives->keyboardFocus(), nullptr);
    }
    Codes c; // anything else pasted is typing: cut to four
    c.paste(2, "1507-3738");
    EXPECT_EQ(c.text(2), "1507");
    // The digits cut from box 2 must not spill over into box 3.
    EXPECT_EQ(c.text(3), "");
}

TEST(PromosyonSayfa, AnIncompleteCodeOrNoAcceptanceSendsNothing)
{
    // The code is typed as far as it goes, accept says whether the agreement is confirmed, and
    // alert is the full message expected, one line for each thing that is missing.
    struct Case {
        const char* code;
        bool accept;
        const char* alert;
    } cases[] = {
        {"123456789012345", true, "Bu alanları boş bırakmayın\n- Promosyon kodunu eksiksiz girin"},
        {"1234567890123456", false, "Bu alanları boş bırakmayın\n- Kullanım Sözleşmesi"},
        {"", false, "Bu alanları boş bırakmayın\n- Promosyon kodunu eksiksiz girin\n- Kullanım Sözleşmesi"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code);
        Codes c;
        const std::string code = k.code;
        // Fifteen digits are typed as 1234, 5678, 9012 and 345. The size check ends the loop for
        // short codes: with the empty one, substr would otherwise throw at the second box, where
        // it starts past the end.
        for (int n = 0; n < 4 && n * 4 < static_cast<int>(code.size()); ++n)
            c.app->type("kod" + std::to_string(n + 1), code.substr(n * 4, 4));
        if (k.accept) {
            c.app->tap("kullanimSozlesmesiBtn");
            ASSERT_EQ(c.app->topAlert()["title"], "Mesafeli Satış Sözleşmesi");
            EXPECT_FALSE(c.app->topAlert()["message"].get<std::string>().empty());
            // Closing the agreement gives the acceptance and also clears the alert, so that the
            // count below sees only the warning.
            c.app->pressAlert("Tamam");
        }
        c.app->tap("kodKullanBtn");
        // Both problems come in a single alert, not one after the other.
        ASSERT_EQ(c.app->alerts().size(), 1u);
        EXPECT_EQ(c.app->topAlert()["title"], "Uyarı");
        EXPECT_EQ(c.app->topAlert()["message"], k.alert);
        EXPECT_TRUE(c.app->requests("credit/useprepaidcard").empty());
    }
}

TEST(PromosyonSayfa, AnAcceptedCodeLeadsHomeAndARefusedOneStays)
{
    Codes c;
    int calls = 0;
    // The handler counts by reference: the first request is refused with status 0, and later ones
    // succeed.
    c.app->service().answer("credit/useprepaidcard", [&calls](const RecordedRequest&) {
        ++calls;
        return calls == 1 ? CannedAnswer{200, R"({"status":0,"errors":["Bu promosyon kodu daha önce kullanılmış."]})"}
                          : CannedAnswer{200, R"({"status":1,"message":"Hesabınıza 5 kredi yüklendi."})"};
    });
    c.fillCode("1507373842199208");
    c.app->tap("kullanimSozlesmesiBtn");
    c.app->pressAlert("Tamam");
    c.app->tap("kodKullanBtn");
    // Read before time advances, while the answer is still pending and the indicator must be
    // running.
    EXPECT_TRUE(c.app->state()["activity"].get<bool>());
    c.app->advance(100);
    EXPECT_EQ(c.app->topAlert(), (nlohmann::json{{"title", "Hata!"},
                                                 {"message", "Bu promosyon kodu daha önce kullanılmış."},
                                                 {"buttons", {"Tamam"}}}));
    c.app->pressAlert("Tamam");
    EXPECT_EQ(c.text(4), "9208"); // the code stays for a correction

    c.app->tap("kodKullanBtn");
    c.app->advance(100);
    const auto sent = c.app->requests("credit/useprepaidcard");
    ASSERT_EQ(sent.size(), 2u);
    // The four boxes are joined with dashes, whatever way they were filled.
    EXPECT_EQ(sent[1].body, "cardNumber=1507-3738-4219-9208");
    EXPECT_EQ(c.app->topAlert()["title"], "Tebrikler!");
    EXPECT_EQ(c.app->topAlert()["message"], "Hesabınıza 5 kredi yüklendi.");
    c.app->pressAlert("Tamam");
    EXPECT_TRUE(c.app->waitForScene("homePage"));
    // The code is worth money, so no console line may contain it; its first four digits are enough
    // to find it.
    for (const auto& line : c.app->consoleLines())
        EXPECT_EQ(line.find("1507"), std::string::npos) << line;
}

// The service credited the code but its answer was lost: the person presses "Kod Kullan" again, and the
// same code goes with the same key, which the service answers as it did the first time ("Tebrikler!",
// not "used before"); another code is another redemption.
TEST(PromosyonSayfa, APressAfterALostAnswerSendsTheSameKeyAndAnotherCodeANewOne)
{
    Codes c;
    // Read by reference at each request, so the test can bring the connection back later.
    bool lose = true;
    c.app->service().answer("credit/useprepaidcard", [&lose](const RecordedRequest&) {
        CannedAnswer answer{200, R"({"status":1,"message":"Hesabınıza 5 kredi yüklendi."})"};
        answer.dropConnection = lose;
        return answer;
    });
    c.fillCode("1507373842199208");
    c.app->tap("kullanimSozlesmesiBtn");
    c.app->pressAlert("Tamam");
    // Returns the key of the latest request. A request without the header gives an empty string,
    // which the length check below would catch.
    const auto press = [&] {
        c.app->tap("kodKullanBtn");
        c.app->advance(100);
        return c.app->requests("credit/useprepaidcard").back().header("Idempotency-Key").value_or("");
    };
    const std::string first = press();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_TRUE(c.app->alerts().empty());
    EXPECT_EQ(press(), first);
    // Only the last four digits change, from 9208 to 0000, and that must already count as another
    // code.
    c.paste(1, "1507-3738-4219-0000");
    const std::string other = press();
    EXPECT_NE(other, first);
    lose = false;
    // The key belongs to the code, not to the press: the second code keeps its key after a lost
    // answer as well.
    EXPECT_EQ(press(), other);
    EXPECT_EQ(c.app->topAlert()["title"], "Tebrikler!");
    // Four presses and four requests, so the screen does not repeat a lost one by itself.
    EXPECT_EQ(c.app->requests("credit/useprepaidcard").size(), 4u);
}

TEST(PromosyonSayfa, EveryWayOutAsksAndTheNextVisitStartsEmpty)
{
    for (const char* way : {"back", "geriBtn", "vazgecBtn"}) {
        SCOPED_TRACE(way);
        Codes c;
        c.app->type("kod1", "1234");
        if (std::string(way) == "back")
            EXPECT_EQ(c.app->key("back")["consumed"], nlohmann::json::array({true, true}));
        else
            c.app->tap(way);
        ASSERT_EQ(c.app->topAlert()["message"], "Çıkmak istediğinize emin misiniz ?");
        EXPECT_EQ(c.app->topAlert()["title"], "Uyarı!");
        c.app->pressAlert("İptal");
        EXPECT_EQ(c.app->scene(), "promosyonSayfa");
        // The second departure uses geriBtn in each round; what differs between the rounds is the
        // first one, which must ask and be cancelled.
        c.app->tap("geriBtn");
        c.app->pressAlert("Tamam");
        EXPECT_TRUE(c.app->waitForScene("krediSayfa"));
        ASSERT_TRUE(c.app->openScreen("promosyonSayfa"));
        // The app is the same as before, so an empty box shows that the earlier digits were
        // dropped with the visit.
        EXPECT_EQ(c.text(1), "");
    }
}

} // namespace
} // namespace kv::test
