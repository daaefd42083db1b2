/*
 * Tests the panel that covers the payment form while the student's record lacks an identity number
 * or a city. openPayment signs a student in with an edited record, provides the city list either
 * as a file or through the service, and opens the payment screen. The tests then check which rows
 * are asked for, what is refused on the device, what is sent, and how the answer changes the
 * stored record and uncovers the form.
 */
#include "app/userDataFile.h"
#include "tests/screens/credit/creditFixture.h"

#include <fstream>

namespace kv::test {
namespace {

const nlohmann::json kCities =
    nlohmann::json::array({{{"name", "Adana"}, {"countyID", "1"}}, {{"name", "Ankara"}, {"countyID", "6"}}});

// The payment screen for a student whose record lacks what `edit` leaves out.
std::unique_ptr<AppHarness> openPayment(const std::function<void(nlohmann::json&)>& edit, bool citiesFile = true)
{
    // An empty edit leaves the record lacking both number and city, so the panel asks for both.
    auto app = startHome("3", {}, edit);
    // The file has to exist before the payment screen opens. The stream is a temporary, so it is
    // closed and its contents written by the end of the statement.
    if (citiesFile)
        std::ofstream(app->dataDir() / kCitiesFile) << kCities.dump();
    else
        app->service().answer("county/list", kCities);
    EXPECT_TRUE(app->openScreen("odemeSayfa", {{"creditPackageID", "2"}, {"gorsel", ""}}));
    app->advance(300);
    return app;
}

// The fourth of the bounds is the height, which grows with the number of rows asked for.
double panelHeight(AppHarness& app)
{
    const nlohmann::json found = app.find("eksikProfilPanel");
    return found["bounds"][3].get<double>();
}

TEST(EksikProfilPanel, AsksForExactlyWhatIsMissing)
{
    auto both = openPayment({});
    ASSERT_TRUE(both->isShown("eksikProfilPanel"));
    EXPECT_TRUE(both->isShown("tcNoTextGecici"));
    EXPECT_TRUE(both->isShown("sehirSecGroup"));
    // Each missing item adds a row of 128 to a base of 1280 / 3.5: about 621.7 with both rows, and
    // 493.7 with the city alone below.
    EXPECT_NEAR(panelHeight(*both), 1280 / 3.5 + 2 * 128, 1);
    EXPECT_TRUE(both->requests("county/list").empty()); // sehirler.json is there
    // The harness is released before the next one starts, since only one may exist at a time.
    both.reset();

    auto cityOnly = openPayment([](nlohmann::json& u) { u["tcKimlik"] = "10000000146"; });
    EXPECT_FALSE(cityOnly->isShown("tcNoTextGecici"));
    EXPECT_TRUE(cityOnly->isShown("sehirSecGroup"));
    EXPECT_NEAR(panelHeight(*cityOnly), 1280 / 3.5 + 128, 1);
    cityOnly.reset();

    auto none = openPayment([](nlohmann::json& u) {
        u["tcKimlik"] = "10000000146";
        u["county"] = {{"name", "Bursa"}, {"countyID", "16"}};
    });
    // With nothing missing the panel must not exist at all, which is stricter than being hidden.
    EXPECT_FALSE(none->find("eksikProfilPanel")["found"].get<bool>());
}

TEST(EksikProfilPanel, ShortNumbersAndNoCityAreRefusedOnTheDevice)
{
    auto app = openPayment({});
    // The number is displayed in tcNoTextGecici but typed into tcNoText, so the tap comes first
    // and the blur ends the entry.
    app->tap("tcNoTextGecici");
    // Ten digits are one short of eleven, and the alert lists the number as if it were empty.
    app->type("tcNoText", "1234567890");
    app->driver({{"cmd", "blur"}});
    app->tap("guncelleBtn");
    EXPECT_EQ(app->topAlert()["title"], "Hata");
    EXPECT_EQ(app->topAlert()["message"], "Bu alanları boş bırakmayın\nTC Kimlik No\nŞehir Seçin");
    EXPECT_TRUE(app->requests("user/profile/change").empty());
    app->pressAlert("Tamam");
    // The form under the panel cannot be reached.
    app->tap("vazgecBtn");
    // On a reachable form this button raises the "Uyarı!" alert, as the next test shows, so no
    // alert means the panel blocked the tap.
    EXPECT_TRUE(app->alerts().empty());
}

TEST(EksikProfilPanel, AnAcceptedChangeIsStoredAndOpensTheForm)
{
    auto app = openPayment({}, false);
    app->service().answer("user/profile/change",
                          nlohmann::json{{"status", 1}, {"message", "Profil bilgileriniz güncellendi."}});
    // The city list arrives from the service this time and is saved, so the file exists
    // afterwards.
    app->advance(100);
    EXPECT_TRUE(std::filesystem::exists(app->dataDir() / kCitiesFile));
    app->tap("tcNoTextGecici");
    app->type("tcNoText", "10000000146");
    app->driver({{"cmd", "blur"}});
    app->tap("sehirSecGroup");
    app->advance(700);
    EXPECT_FALSE(app->isShown("tcNoText")); // native fields step aside for the picker
    // The second entry of kCities is Ankara, whose countyID 6 appears in the request below.
    app->tap("pickerItem-2");
    app->advance(700);
    EXPECT_TRUE(app->showsText("Ankara"));
    app->tap("guncelleBtn");
    app->advance(100);
    const auto sent = app->requests("user/profile/change");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "tcKimlik=10000000146&countyID=6");
    EXPECT_EQ(app->topAlert()["title"], "Tebrikler");
    // The record is read back from storage to show that the change was saved and not merely
    // displayed.
    const auto stored = loadUserData();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)["userInfo"]["tcKimlik"], "10000000146");
    EXPECT_EQ((*stored)["userInfo"]["county"], (nlohmann::json{{"name", "Ankara"}, {"countyID", "6"}}));
    app->pressAlert("Tamam");
    app->advance(50);
    EXPECT_FALSE(app->find("eksikProfilPanel")["found"].get<bool>());
    app->tap("vazgecBtn");
    EXPECT_EQ(app->topAlert()["title"], "Uyarı!"); // the form answers now
    app->pressAlert("İptal");

    // The next visit has nothing to ask.
    app->openScreen("krediSayfa");
    ASSERT_TRUE(app->openScreen("odemeSayfa", {{"creditPackageID", "2"}, {"gorsel", ""}}));
    EXPECT_FALSE(app->find("eksikProfilPanel")["found"].get<bool>());
}

TEST(EksikProfilPanel, OnlyTheNumberMissingSendsNoCityAndKeepsTheStoredName)
{
    auto app = openPayment([](nlohmann::json& u) { u["county"] = {{"name", "Bursa"}, {"countyID", "16"}}; });
    // The counter makes the service refuse the first attempt and accept the second, so one test
    // covers both.
    int calls = 0;
    app->service().answer("user/profile/change", [&calls](const RecordedRequest&) {
        return ++calls == 1 ? CannedAnswer{200, R"({"status":0,"errors":["TC Kimlik No 11 haneli olmalıdır."]})"}
                            : CannedAnswer{200, R"({"status":1,"message":"Tamam."})"};
    });
    app->tap("tcNoTextGecici");
    // Eleven zeros have the right length, which is enough for the device; the refusal comes from
    // the service.
    app->type("tcNoText", "00000000000");
    app->driver({{"cmd", "blur"}});
    app->tap("guncelleBtn");
    app->advance(100);
    EXPECT_EQ(app->topAlert()["title"], "Uyarı");
    EXPECT_EQ(app->topAlert()["message"], "TC Kimlik No 11 haneli olmalıdır.");
    app->pressAlert("Tamam");
    EXPECT_TRUE(app->isShown("eksikProfilPanel"));
    EXPECT_EQ(app->text("tcNoTextGecici"), "00000000000"); // typed number stays

    app->tap("guncelleBtn");
    app->advance(100);
    // Index 1 is the second attempt. No city was asked for, so countyID goes out empty.
    EXPECT_EQ(app->requests("user/profile/change")[1].body, "tcKimlik=00000000000&countyID=");
    // The name in the record stays "Bursa", while its countyID takes the empty value that was
    // sent.
    EXPECT_EQ(globals().userData["userInfo"]["county"], (nlohmann::json{{"name", "Bursa"}, {"countyID", ""}}));
}

} // namespace
} // namespace kv::test
