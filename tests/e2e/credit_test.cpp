// Credits against the development service: the seeded student buys a package with the test card (after
// giving the missing identity number and city), abandons a second payment on the bank page, and redeems
// a prepaid code printed by the service, once.

#include "e2eSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using kv::e2e::DrivenClient;
using kv::e2e::kSceneWithinMs;

// What the bank page's own buttons do: post the decision to the form's action and follow the redirect.
std::string decideOnBankPage(const fs::path& page, const std::string& decision)
{
    // A page that was never written reads as empty text, finds no form and ends in the empty
    // string, which the callers' checks on the address then report.
    std::ifstream in(page);
    std::stringstream html;
    html << in.rdbuf();
    std::smatch m;
    // The match results point into this string, so it needs a name and has to live as long as m is
    // read.
    const std::string text = html.str();
    const std::regex action(R"re(action="http://127\.0\.0\.1:(\d+)(/bank/3d/[0-9a-f]+)")re");
    if (!std::regex_search(text, m, action))
        return "";
    httplib::Client bank("127.0.0.1", std::stoi(m[1]));
    auto res = bank.Post(m[2].str().c_str(), "decision=" + decision, "application/x-www-form-urlencoded");
    // httplib does not follow redirects unless told to, so the 303 itself arrives here. Its
    // Location is returned for the test to hand to the client, which did not see this request.
    return res && res->status == 303 ? res->get_header_value("Location") : "";
}

int thisYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

class CreditEndToEnd : public kv::e2e::EndToEndTest {
protected:
    void setUpWithService() override
    {
        // The prepaid code the service printed as it started.
        m_code = m_service->awaitDevLine(R"((\d{4}-\d{4}-\d{4}-\d{4}) \(5 kredi\))");
        m_client = client("student");
        signInTheStudent();
    }
    void TearDown() override
    {
        // The client is a member and would outlive the base TearDown, so it is ended first, while
        // the service it talks to and the folder it works in still exist. After a skipped setup
        // the pointer is null and the reset does nothing.
        m_client.reset();
        EndToEndTest::TearDown();
    }
    void signInTheStudent()
    {
        m_client->signIn("5550000001", "ogrenci123");
        ASSERT_TRUE(m_client->waitForScene("homePage", kSceneWithinMs));
        m_client->advance(500);
    }
    void openShop()
    {
        m_client->tap("krediGroup");
        ASSERT_TRUE(m_client->waitForScene("krediSayfa", kSceneWithinMs));
        m_client->advance(1000);
    }
    // The tap goes to one object and the text to another: the mirror is tapped first, then the
    // field takes the text, and the blur ends the editing before the next step. No virtual time
    // passes in between.
    void typeInto(const std::string& mirror, const std::string& field, const std::string& text)
    {
        m_client->send({{"cmd", "tap"}, {"id", mirror}});
        m_client->send({{"cmd", "type"}, {"id", field}, {"text", text}});
        m_client->send({{"cmd", "blur"}});
    }
    // Picks by position in the open picker, so entry 6 taps pickerItem-6. The pauses let the
    // picker open before its row is tapped and close before the next step.
    void choose(const std::string& box, int entry)
    {
        m_client->send({{"cmd", "tap"}, {"id", box}});
        m_client->advance(700);
        m_client->send({{"cmd", "tap"}, {"id", "pickerItem-" + std::to_string(entry)}});
        m_client->advance(700);
    }
    void scrollToButtons()
    {
        // The drag happens only while the pay button is out of view, so the second call, after the
        // cancelled payment, leaves a form that already shows it where it is.
        if (!m_client->isShown("odemeBtn")) {
            m_client->send(
                {{"cmd", "drag"}, {"id", "odemeScroll"}, {"dx", 0}, {"dy", -600}, {"ms", 300}, {"steps", 10}});
            m_client->advance(1500);
        }
    }
    // The path follows from client("student") and the temp folder DrivenClient creates below it;
    // renaming the client means changing it here too.
    fs::path bankPage() const { return m_root / "student" / "temp" / "data.html"; }
    bool showsBalance(const std::string& text)
    {
        // Twenty looks, 500 ms apart, cover 10 seconds of virtual time, which is room for three
        // refreshes.
        for (int i = 0; i < 20; ++i) { // the home refreshes its figures every 3000 ms
            if (m_client->showsText(text))
                return true;
            m_client->advance(500);
        }
        return false;
    }

    std::unique_ptr<DrivenClient> m_client;
    std::string m_code;
};

TEST_F(CreditEndToEnd, StudentCompletesTheProfileBuysAPackageAndAbandonsTheNext)
{
    auto& c = *m_client;
    EXPECT_TRUE(c.showsText("20 Kredi"));
    openShop();
    ASSERT_TRUE(c.isShown("paket-2")) << c.texts().size(); // the 10-credit package
    c.tap("paket-2");
    ASSERT_TRUE(c.waitForScene("odemeSayfa", kSceneWithinMs));
    c.advance(1000);

    // The seeded student has neither an identity number nor a city yet.
    ASSERT_TRUE(c.isShown("eksikProfilPanel"));
    typeInto("tcNoTextGecici", "tcNoText", "10000000146");
    c.advance(500); // the city list arrives
    choose("sehirSecGroup", 6);
    c.send({{"cmd", "tap"}, {"id", "guncelleBtn"}});
    EXPECT_FALSE(c.acceptAlert("Tebrikler").empty());
    EXPECT_FALSE(c.isShown("eksikProfilPanel"));

    typeInto("adSoyadInputGecici", "adSoyadInput", "Elif Yıldız");
    typeInto("kartNoGecici", "kartNoInput", "4111111111111111");
    choose("ayBtn", 3);
    choose("yilBtn", 5);
    typeInto("cvcInputGecici", "cvcInput", "123");
    scrollToButtons();
    c.send({{"cmd", "tap"}, {"id", "kullanimSozlesmesiBtn"}});
    c.acceptAlert("Mesafeli Satış Sözleşmesi");

    // "İptal" on the bank page: back on the form with its values.
    c.send({{"cmd", "tap"}, {"id", "odemeBtn"}});
    c.advance(300);
    ASSERT_FALSE(c.send({{"cmd", "state"}})["webPage"].is_null());
    const std::string closed = decideOnBankPage(bankPage(), "cancel");
    EXPECT_NE(closed.find("zorvex:close"), std::string::npos) << closed;
    EXPECT_EQ(c.send({{"cmd", "web"}, {"navigate", closed}})["closed"], true);
    EXPECT_EQ(c.scene(), "odemeSayfa");
    EXPECT_EQ(c.fieldText("kartNoInput"), "4111111111111111");
    EXPECT_EQ(c.fieldText("adSoyadInput"), "Elif Yıldız");

    // "Onayla": the package is paid and the home shows the new balance.
    scrollToButtons();
    c.send({{"cmd", "tap"}, {"id", "odemeBtn"}});
    c.advance(300);
    ASSERT_FALSE(c.send({{"cmd", "state"}})["webPage"].is_null());
    const std::string success = decideOnBankPage(bankPage(), "confirm");
    EXPECT_NE(success.find("zorvex:success"), std::string::npos) << success;
    const json reply = c.send({{"cmd", "web"}, {"navigate", success}});
    EXPECT_EQ(reply["allowed"], false);
    EXPECT_EQ(reply["closed"], true);
    ASSERT_TRUE(c.waitForScene("homePage", kSceneWithinMs));
    EXPECT_EQ(c.acceptAlert("Tebrikler!"), "Hesabınıza 10 kredi yüklendi.");
    EXPECT_TRUE(showsBalance("30 Kredi"));
    EXPECT_FALSE(fs::exists(bankPage()));

    // Nothing of the card reached the client's console.
    const json console = c.send({{"cmd", "console"}}); // the loop below reads into it
    for (const auto& line : console["lines"])
        EXPECT_EQ(line.get<std::string>().find("4111"), std::string::npos) << line;
}

TEST_F(CreditEndToEnd, APrintedPrepaidCodeIsRedeemedOnce)
{
    ASSERT_FALSE(m_code.empty()) << "the service printed no prepaid code";
    auto& c = *m_client;
    // Both rounds use the same code, client and service. The first ends on homePage, where
    // openShop needs to start; the second is refused and stays on the code page.
    for (int attempt = 0; attempt < 2; ++attempt) {
        openShop();
        c.tap("promosyonBanner");
        ASSERT_TRUE(c.waitForScene("promosyonSayfa", kSceneWithinMs));
        c.send({{"cmd", "type"}, {"id", "kod1"}, {"text", m_code}, {"paste", true}});
        // The whole code is pasted into the first field and has to spread over the others. It is
        // 19 characters long, so substr(15) is the last group: "1234-5678-9012-3456" leaves "3456"
        // for kod4.
        EXPECT_EQ(c.fieldText("kod4"), m_code.substr(15));
        c.send({{"cmd", "tap"}, {"id", "kullanimSozlesmesiBtn"}});
        c.acceptAlert("Mesafeli Satış Sözleşmesi");
        c.send({{"cmd", "tap"}, {"id", "kodKullanBtn"}});
        if (attempt == 0) {
            EXPECT_EQ(c.acceptAlert("Tebrikler!"), "Hesabınıza 5 kredi yüklendi.");
            ASSERT_TRUE(c.waitForScene("homePage", kSceneWithinMs));
            EXPECT_TRUE(showsBalance("25 Kredi"));
        } else {
            EXPECT_EQ(c.acceptAlert("Hata!"), "Bu promosyon kodu daha önce kullanılmış.");
            EXPECT_EQ(c.scene(), "promosyonSayfa");
        }
    }
}

} // namespace
