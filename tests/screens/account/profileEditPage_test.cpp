/*
 * Tests profileEditPage from opening to the return home: what it shows, what it sends to
 * user/profile/change, and what it then writes to userData.json and globals(). The Profile helper
 * starts the role's home with an optionally edited user, provides the class and city lists and
 * opens the screen; choose() and save() then act on it. Role 3 is the student, with a class row
 * and a classID in the form, and role 2 the teacher, without them. The tests expect stored data to
 * change only after an answer with status 1.
 */
#include "app/globals.h"
#include "app/jsonRead.h"
#include "tests/screens/home/homeFixture.h"

#include <fstream>

namespace kv::test {
namespace {

// The IDs are strings except for the last, a number, which lets a test check that the form gets it
// as text while the record keeps the number.
const nlohmann::json kClasses = nlohmann::json::array({{{"className", "7. Sınıf"}, {"classID", "7"}},
                                                       {{"className", "8. Sınıf"}, {"classID", "8"}},
                                                       {{"className", "9. Sınıf"}, {"classID", 9}}});
const nlohmann::json kCities =
    nlohmann::json::array({{{"name", "Adana"}, {"countyID", "1"}}, {{"name", "Ankara"}, {"countyID", "6"}}});

// With exceptions turned off, a missing or broken file gives a discarded value instead of a throw
// from the parser.
nlohmann::json storedRecord(AppHarness& app)
{
    std::ifstream in(app.dataDir() / "userData.json");
    return nlohmann::json::parse(in, nullptr, false);
}

struct Profile {
    std::unique_ptr<AppHarness> app;

    // The home of the role, then the profile screen; sehirler.json is there unless withoutCityFile.
    explicit Profile(const std::string& role, const std::function<void(nlohmann::json&)>& editUser = {},
                     bool withCityFile = true)
    {
        // The order matters: the service and the data directory can be used only once startHome
        // has returned, and the lists must be in place before openScreen, as the screen loads
        // them.
        app = startHome(role, {}, editUser);
        app->service().answer("class/list", kClasses);
        if (withCityFile)
            std::ofstream(app->dataDir() / "sehirler.json") << kCities.dump();
        else
            app->service().answer("county/list", kCities);
        // Requests made by the home screen are dropped here, so later counts cover the profile
        // screen alone.
        app->service().clearRequests();
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and can't
        // be used in a constructor.
        EXPECT_TRUE(app->openScreen("profileEditPage"));
        app->advance(300);
    }

    // Opens a row's picker and chooses the entry with that label.
    void choose(const std::string& row, const std::string& label)
    {
        app->tap(row);
        app->advance(700);
        ASSERT_EQ(app->state()["overlay"], "pickerDialog.pickerDialog");
        app->driver({{"cmd", "tapText"}, {"text", label}});
        app->advance(700);
        ASSERT_TRUE(app->state()["overlay"].is_null());
    }

    // The answer is set before the tap so that it is ready when the request goes out; the caller
    // reads the result once 200 ms have passed.
    void save(const nlohmann::json& answer)
    {
        app->service().answer("user/profile/change", answer);
        app->tap("guncelleBtn");
        app->advance(200);
    }
};

TEST(ProfileEditPage, ShowsTheStoredRecord)
{
    // The edit puts in tcKimlik, county and genderText; the other values shown below, such as 8.
    // Sınıf, come from the user that startHome gives.
    Profile p("3", [](nlohmann::json& user) {
        user["tcKimlik"] = "12345678901";
        user["county"] = {{"name", "Ankara"}, {"countyID", "6"}};
        user["genderText"] = "Bayan";
    });
    for (const char* text :
         {"5551234567", "Ayşe Yılmaz", "12345678901", "8. Sınıf", "Ankara", "Bayan", "Şifre Değiştir"})
        EXPECT_TRUE(p.app->showsText(text)) << text;
    EXPECT_EQ(p.app->requests("class/list").size(), 1u);
    EXPECT_TRUE(p.app->requests("county/list").empty()); // sehirler.json is there
    EXPECT_EQ(p.app->analyticsScreens().back(), "/profilDuzenle");
    // The fields wait behind their display texts.
    EXPECT_FALSE(p.app->isShown("adSoyadText"));
    EXPECT_FALSE(p.app->isShown("tcNoText"));

    Profile teacher("2");
    EXPECT_FALSE(teacher.app->isShown("sinifSecGroup"));
    EXPECT_TRUE(teacher.app->requests("class/list").empty());
    for (const char* text : {"Öğretmen", "TC Kimlik No", "Şehir Seç", "Cinsiyet"})
        EXPECT_TRUE(teacher.app->showsText(text)) << text;
}

TEST(ProfileEditPage, NameIsCutTo35BytesAndAnEmptyNameIsNotSent)
{
    Profile p("3");
    p.app->tap("adSoyadInputGecici");
    EXPECT_TRUE(p.app->isShown("adSoyadText"));
    // Pasted whole rather than typed letter by letter, so the limit has to cut the text in one
    // step. Its 30 characters take 39 bytes, so a limit of 35 counted in characters would let it
    // all through.
    p.app->driver({{"cmd", "type"},
                   {"id", "adSoyadText"},
                   {"text", "Şeyma Gülşen Öztürkoğlu Çaaşlı"},
                   {"clear", true},
                   {"paste", true}});
    const std::string typed = p.app->fieldText("adSoyadText");
    EXPECT_LE(typed.size(), 35u);
    EXPECT_EQ(typed, "Şeyma Gülşen Öztürkoğlu Çaa"); // 34 bytes: the "ş" would have been cut in two
    EXPECT_EQ(p.app->text("adSoyadInputGecici"), typed);

    p.app->driver({{"cmd", "type"}, {"id", "adSoyadText"}, {"text", ""}, {"clear", true}});
    // The blur ends editing and puts the label back in the empty field. Saving must treat that
    // label as no name, or Ad Soyad would be sent as one.
    p.app->driver({{"cmd", "blur"}});
    EXPECT_EQ(p.app->fieldText("adSoyadText"), "Ad Soyad"); // the label is back
    p.app->tap("guncelleBtn");
    EXPECT_EQ(p.app->topAlert().value("title", ""), "Hata");
    EXPECT_EQ(p.app->topAlert().value("message", ""), "Ad Soyad Boş Bırakılamaz.");
    EXPECT_TRUE(p.app->requests("user/profile/change").empty());
}

TEST(ProfileEditPage, StudentSavesTheChosenValuesAndGoesHome)
{
    Profile p("3");
    p.app->tap("adSoyadInputGecici");
    p.app->driver({{"cmd", "type"}, {"id", "adSoyadText"}, {"text", "Ayşe Yılmaz Kaya"}, {"clear", true}});
    p.app->tap("tcNoTextGecici");
    p.app->driver({{"cmd", "type"}, {"id", "tcNoText"}, {"text", "12345678901"}, {"clear", true}});
    p.app->driver({{"cmd", "blur"}});
    p.choose("sinifSecGroup", "9. Sınıf");
    p.choose("sehirSecGroup", "Ankara");
    p.choose("cinsiyetSecGroup", "Bay");
    // After a picker both fields are in front.
    EXPECT_TRUE(p.app->isShown("adSoyadText"));
    EXPECT_TRUE(p.app->isShown("tcNoText"));

    p.save({{"status", 1}, {"message", "Profil bilgileriniz güncellendi."}});
    const auto sent = p.app->requests("user/profile/change");
    ASSERT_EQ(sent.size(), 1u);
    // Choices go out as IDs and not as labels: Ankara is 6, Bay is 1, and the numeric 9 of the
    // class list becomes text.
    EXPECT_EQ(sent[0].form, (FormFields{{"nameSurname", "Ayşe Yılmaz Kaya"},
                                        {"tcKimlik", "12345678901"},
                                        {"countyID", "6"},
                                        {"gender", "1"},
                                        {"classID", "9"}}));
    EXPECT_EQ(p.app->topAlert().value("title", ""), "Tebrikler");
    EXPECT_EQ(p.app->topAlert().value("message", ""), "Profil bilgileriniz güncellendi.");
    // The display texts are back in front.
    EXPECT_TRUE(p.app->isShown("adSoyadInputGecici"));
    EXPECT_FALSE(p.app->isShown("adSoyadText"));

    const nlohmann::json user = storedRecord(*p.app)["userInfo"];
    EXPECT_EQ(user["nameSurname"], "Ayşe Yılmaz Kaya");
    EXPECT_EQ(user["tcKimlik"], "12345678901");
    EXPECT_EQ(user["county"], (nlohmann::json{{"name", "Ankara"}, {"countyID", "6"}}));
    EXPECT_EQ(user["genderText"], "Bay");
    EXPECT_EQ(user["gender"], "1");
    // The whole chosen entry is stored, so classID keeps its number type here.
    EXPECT_EQ(user["meta"]["class"], (nlohmann::json{{"className", "9. Sınıf"}, {"classID", 9}}));
    EXPECT_EQ(globals().userData["userInfo"], user);
    // Saving rewrites userInfo but must leave the rest of the file, here the token, in place.
    EXPECT_EQ(storedRecord(*p.app)["token"], "tok-handshake");

    p.app->pressAlert("Tamam");
    p.app->advance(300);
    EXPECT_EQ(p.app->scene(), "homePage"); // still sliding in: 600 ms from the profile
    EXPECT_TRUE(p.app->waitForScene("homePage", 1000));
    EXPECT_TRUE(p.app->showsText("Ayşe Yılmaz Kaya"));
}

TEST(ProfileEditPage, TeacherSavingUntouchedRowsSendsEmptyChoicesAndKeepsTheShownCity)
{
    Profile p("2", [](nlohmann::json& user) {
        user["county"] = {{"name", "Adana"}, {"countyID", "1"}};
        user["genderText"] = "Bay";
        user["gender"] = "1";
    });
    p.save({{"status", 1}, {"message", "Tamam."}});
    const auto sent = p.app->requests("user/profile/change");
    ASSERT_EQ(sent.size(), 1u);
    // Untouched rows send an empty value even though the record has a city and a gender; there is
    // no classID field for a teacher.
    EXPECT_EQ(sent[0].form,
              (FormFields{{"nameSurname", "Mehmet Öğretmen"}, {"tcKimlik", ""}, {"countyID", ""}, {"gender", ""}}));
    const nlohmann::json user = storedRecord(*p.app)["userInfo"];
    // The shown name Adana stays, but its ID 1 gives way to the empty choice that was sent.
    EXPECT_EQ(user["county"], (nlohmann::json{{"name", "Adana"}, {"countyID", ""}}));
    EXPECT_EQ(user["tcKimlik"], "");
    EXPECT_EQ(user["genderText"], "Bay");
    EXPECT_FALSE(user["meta"].contains("class"));
    p.app->pressAlert("Tamam");
    EXPECT_TRUE(p.app->waitForScene("homePageOgretmen", 1000));

    // Nothing ever chosen: the gender label is not stored as a gender.
    Profile fresh("2");
    fresh.save({{"status", 1}, {"message", "Tamam."}});
    EXPECT_EQ(storedRecord(*fresh.app)["userInfo"]["genderText"], "");
    EXPECT_EQ(storedRecord(*fresh.app)["userInfo"]["county"], (nlohmann::json{{"name", ""}, {"countyID", ""}}));
}

TEST(ProfileEditPage, RefusedOrUnreadableAnswersChangeNothingStored)
{
    struct Case {
        const char* what;
        // Runs after the screen is open and the ID typed, so it affects the save alone.
        std::function<void(ScriptedService&)> script;
        std::string alertTitle, alertMessage; // "" for no alert
    } cases[] = {
        {"refusal",
         [](ScriptedService& s) {
             s.answer("user/profile/change", {{"status", 0}, {"errors", {"TC Kimlik No 11 haneli olmalıdır."}}});
         },
         "Uyarı", "TC Kimlik No 11 haneli olmalıdır."},
        {"refusal without errors",
         [](ScriptedService& s) {
             s.answer("user/profile/change", {{"status", 0}});
         },
         "Uyarı", "Profil bilgileriniz güncellenemedi."},
        {"not json", [](ScriptedService& s) { s.answerText("user/profile/change", "<html>502</html>"); }, "", ""},
        {"no status",
         [](ScriptedService& s) {
             s.answer("user/profile/change", {{"message", "?"}});
         },
         "", ""},
        {"network error", [](ScriptedService& s) { s.setReachable(false); }, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile p("3");
        const nlohmann::json before = storedRecord(*p.app);
        p.app->tap("tcNoTextGecici");
        p.app->driver({{"cmd", "type"}, {"id", "tcNoText"}, {"text", "12a"}, {"clear", true}});
        c.script(p.app->service());
        p.app->tap("guncelleBtn");
        p.app->advance(200);
        p.app->service().setReachable(true);
        EXPECT_FALSE(p.app->state()["activity"].get<bool>());
        const auto alerts = p.app->alerts();
        // An unreadable answer or a failed connection raises no alert; the refusals raise exactly
        // one, with a default text when no error is given.
        if (c.alertTitle.empty()) {
            EXPECT_TRUE(alerts.empty());
        } else {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0]["title"], c.alertTitle);
            EXPECT_EQ(alerts[0]["message"], c.alertMessage);
        }
        EXPECT_EQ(storedRecord(*p.app), before);
        // The typed 12a must not reach the copy in memory either; the user starts with an empty
        // tcKimlik.
        EXPECT_EQ(globals().userData["userInfo"]["tcKimlik"], "");
        EXPECT_EQ(p.app->scene(), "profileEditPage");
    }
}

TEST(ProfileEditPage, BackKeyLeavesUnlessAnOverlayIsOpen)
{
    Profile p("3");
    p.app->tap("sinifSecGroup");
    p.app->advance(700);
    ASSERT_EQ(p.app->state()["overlay"], "pickerDialog.pickerDialog");
    const auto underPicker = p.app->key("back");
    // Both flags are true here and again after the picker has gone, so the scene is what tells the
    // two presses apart.
    EXPECT_EQ(underPicker["consumed"], nlohmann::json::array({true, true}));
    p.app->advance(700);
    EXPECT_EQ(p.app->scene(), "profileEditPage");

    // Dismissed with a tap outside the list: nothing changes, and the screen takes the back key again.
    p.app->driver({{"cmd", "touch"}, {"phase", "began"}, {"x", 360}, {"y", 40}});
    p.app->driver({{"cmd", "touch"}, {"phase", "ended"}, {"x", 360}, {"y", 40}});
    p.app->advance(800);
    ASSERT_TRUE(p.app->state()["overlay"].is_null());
    EXPECT_TRUE(p.app->showsText("8. Sınıf"));
    const auto back = p.app->key("back");
    EXPECT_EQ(back["consumed"], nlohmann::json::array({true, true}));
    EXPECT_TRUE(p.app->waitForScene("homePage", 1000));

    Profile teacher("2");
    teacher.app->tap("geriBtn");
    EXPECT_TRUE(teacher.app->waitForScene("homePageOgretmen", 1000));
}

TEST(ProfileEditPage, ClassListFailureLeavesTheRowInert)
{
    // Set up by hand, because the Profile constructor would script a valid class list in place of
    // the broken one.
    auto app = startHome("3");
    app->service().answerText("class/list", "{\"unexpected\":true}");
    std::ofstream(app->dataDir() / "sehirler.json") << kCities.dump();
    ASSERT_TRUE(app->openScreen("profileEditPage"));
    app->advance(300);
    // With no list to show, the tap must open nothing and stay silent.
    app->tap("sinifSecGroup");
    app->advance(500);
    EXPECT_TRUE(app->state()["overlay"].is_null());
    EXPECT_TRUE(app->alerts().empty());
}

} // namespace
} // namespace kv::test
