// The profile editor, the password change and the monthly ranking against the development service: what
// the seeded student saves is what the home, a fresh start of the client and the service show afterwards;
// the seeded teacher's ranking comes with its picture banner and reloads when pulled.

#include "e2eSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

using nlohmann::json;

namespace {

using kv::e2e::DrivenClient;
using kv::e2e::kSceneWithinMs;
using kv::e2e::ServiceCaller;

constexpr const char* kStudentPhone = "5550000001";
constexpr const char* kStudentPassword = "ogrenci123";

void openProfile(DrivenClient& client)
{
    client.send({{"cmd", "tap"}, {"id", "yanMenuBtn"}});
    client.advance(300);
    client.send({{"cmd", "tap"}, {"id", "profilimBtn"}});
    ASSERT_TRUE(client.waitForScene("profileEditPage", kSceneWithinMs));
    client.advance(500); // the class and city lists
}

// Picks an entry of the picker the row opens, by its label.
void choose(DrivenClient& client, const std::string& row, const std::string& entry)
{
    client.send({{"cmd", "tap"}, {"id", row}});
    client.advance(700);
    ASSERT_EQ(client.send({{"cmd", "state"}})["overlay"], "pickerDialog.pickerDialog");
    client.send({{"cmd", "tapText"}, {"text", entry}});
    client.advance(700);
}

class ProfileEndToEnd : public kv::e2e::EndToEndTest {};

TEST_F(ProfileEndToEnd, StudentSavesNameCityAndClassThatLastAcrossAFreshStart)
{
    auto student = client("student");
    student->advance(1000);
    student->signIn(kStudentPhone, kStudentPassword);
    ASSERT_TRUE(student->waitForScene("homePage", kSceneWithinMs));
    openProfile(*student);
    EXPECT_TRUE(student->showsText(kStudentPhone));
    EXPECT_TRUE(student->showsText("8. Sınıf"));

    // An identity number with letters is refused by the service and nothing is stored.
    student->tap("tcNoTextGecici");
    student->send({{"cmd", "type"}, {"id", "tcNoText"}, {"text", "1234567890a"}, {"paste", true}});
    student->send({{"cmd", "blur"}});
    student->send({{"cmd", "tap"}, {"id", "guncelleBtn"}});
    EXPECT_EQ(student->acceptAlert("Uyarı"), "TC Kimlik No 11 haneli olmalıdır.");
    EXPECT_EQ(student->scene(), "profileEditPage");
    student->send({{"cmd", "tap"}, {"id", "tcNoTextGecici"}});
    student->send({{"cmd", "type"}, {"id", "tcNoText"}, {"text", "12345678901"}, {"clear", true}});
    student->send({{"cmd", "blur"}});

    student->send({{"cmd", "tap"}, {"id", "adSoyadInputGecici"}});
    student->send({{"cmd", "type"}, {"id", "adSoyadText"}, {"text", "Elif Yıldız Kaya"}, {"clear", true}});
    student->send({{"cmd", "blur"}});
    choose(*student, "sehirSecGroup", "Ankara");
    choose(*student, "sinifSecGroup", "10. Sınıf");
    choose(*student, "cinsiyetSecGroup", "Bayan");
    student->send({{"cmd", "blur"}});
    student->send({{"cmd", "tap"}, {"id", "guncelleBtn"}});
    EXPECT_FALSE(student->acceptAlert("Tebrikler").empty());
    ASSERT_TRUE(student->waitForScene("homePage", kSceneWithinMs));
    student->advance(500);
    EXPECT_TRUE(student->showsText("Elif Yıldız Kaya"));

    // The service holds it too: a second device signing in gets the new record.
    ServiceCaller secondDevice(m_service->port());
    secondDevice.signIn(kStudentPhone, kStudentPassword);
    const json record = secondDevice.loginReply()["userData"];
    EXPECT_EQ(record.value("nameSurname", ""), "Elif Yıldız Kaya");
    EXPECT_EQ(record.value("tcKimlik", ""), "12345678901");
    EXPECT_EQ(record["county"].value("name", ""), "Ankara");
    EXPECT_EQ(record["meta"]["class"].value("className", ""), "10. Sınıf");

    // A new process on the same data folder starts signed in and greets with the new name.
    student.reset();
    student = client("student");
    ASSERT_TRUE(student->waitForScene("homePage", kSceneWithinMs));
    student->advance(500);
    EXPECT_TRUE(student->showsText("Elif Yıldız Kaya"));
    openProfile(*student);
    EXPECT_TRUE(student->showsText("Ankara"));
    EXPECT_TRUE(student->showsText("10. Sınıf"));
    EXPECT_TRUE(student->showsText("Bayan"));
    EXPECT_TRUE(student->showsText("12345678901"));
}

TEST_F(ProfileEndToEnd, PasswordChangeRefusesTheOldPasswordAtLogin)
{
    auto student = client("student");
    student->advance(1000);
    student->signIn(kStudentPhone, kStudentPassword);
    ASSERT_TRUE(student->waitForScene("homePage", kSceneWithinMs));
    openProfile(*student);

    student->send({{"cmd", "tap"}, {"id", "sifreDegistirBtn"}});
    student->advance(700);
    ASSERT_EQ(student->send({{"cmd", "state"}})["overlay"], "sifreDegistirDialog.sifreDegistirPopUp");
    // Two different entries: the service says so and the dialog stays.
    student->send({{"cmd", "type"}, {"id", "yeniSifre1"}, {"text", "yeniSifre42"}});
    student->send({{"cmd", "type"}, {"id", "yeniSifre2"}, {"text", "yeniSifre43"}});
    student->send({{"cmd", "blur"}});
    student->send({{"cmd", "tap"}, {"id", "degistirBtn"}});
    EXPECT_FALSE(student->acceptAlert("Hata").empty());
    EXPECT_EQ(student->send({{"cmd", "state"}})["overlay"], "sifreDegistirDialog.sifreDegistirPopUp");

    student->send({{"cmd", "type"}, {"id", "yeniSifre2"}, {"text", "yeniSifre42"}, {"clear", true}});
    student->send({{"cmd", "blur"}});
    EXPECT_TRUE(student->send({{"cmd", "field"}, {"id", "yeniSifre2"}})["secure"].get<bool>());
    student->send({{"cmd", "tap"}, {"id", "degistirBtn"}});
    EXPECT_FALSE(student->acceptAlert("İşlem Başarılı").empty());
    student->advance(600);
    EXPECT_TRUE(student->send({{"cmd", "state"}})["overlay"].is_null());
    EXPECT_EQ(student->scene(), "profileEditPage");

    // Another device: the old password is refused at the login screen, the new one lets in.
    auto other = client("other");
    other->advance(1000);
    other->signIn(kStudentPhone, kStudentPassword);
    EXPECT_FALSE(other->acceptAlert("Uyarı").empty());
    EXPECT_EQ(other->scene(), "welcomePage");
    other->signIn(kStudentPhone, "yeniSifre42");
    EXPECT_TRUE(other->waitForScene("homePage", kSceneWithinMs));
}

TEST_F(ProfileEndToEnd, TeacherRankingWithBannerPagesAndReloads)
{
    auto teacher = client("teacher");
    teacher->advance(1000);
    teacher->signIn("5550000002", "ogretmen123");
    ASSERT_TRUE(teacher->waitForScene("homePageOgretmen", kSceneWithinMs));
    teacher->advance(500);
    teacher->send({{"cmd", "tap"}, {"id", "siralamaGroup"}});
    ASSERT_TRUE(teacher->waitForScene("eniyilerSayfa", kSceneWithinMs));
    teacher->advance(1000); // the ranking, then its pictures one after another
    EXPECT_FALSE(teacher->send({{"cmd", "state"}})["activity"].get<bool>());
    ASSERT_TRUE(teacher->visible("slide-1"));
    EXPECT_TRUE(teacher->visible("kendiSiralama"));
    EXPECT_TRUE(teacher->showsText("Ahmet Kaya"));
    EXPECT_TRUE(teacher->showsText("Puan"));

    teacher->send({{"cmd", "drag"}, {"id", "slide-1"}, {"dx", -300}, {"dy", 0}, {"ms", 300}, {"steps", 10}});
    teacher->advance(600);
    EXPECT_TRUE(teacher->visible("slide-2"));
    EXPECT_FALSE(teacher->visible("slide-1"));
    teacher->send({{"cmd", "drag"}, {"id", "slide-2"}, {"dx", 300}, {"dy", 0}, {"ms", 300}, {"steps", 10}});
    teacher->advance(600);
    EXPECT_TRUE(teacher->visible("slide-1"));
    EXPECT_FALSE(teacher->visible("slide-2"));

    // The other teacher renames herself at the service; the pulled list asks again and shows it.
    ServiceCaller zeynep(m_service->port());
    ASSERT_NO_FATAL_FAILURE(zeynep.signIn("5550000003", "ogretmen123"));
    ASSERT_FALSE(zeynep.post("user/profile/change", {{"nameSurname", "Zeynep Demir Ak"}}).is_null())
        << "the service did not answer";
    EXPECT_FALSE(teacher->showsText("Zeynep Demir Ak"));
    const auto list = teacher->send({{"cmd", "find"}, {"id", "siralamaList"}});
    const double listCentreX = list["bounds"][0].get<double>() + list["bounds"][2].get<double>() / 2;
    const double belowBanner = list["bounds"][1].get<double>() + 600;
    teacher->send(
        {{"cmd", "drag"}, {"x", listCentreX}, {"y", belowBanner}, {"dx", 0}, {"dy", 420}, {"ms", 400}, {"steps", 12}});
    teacher->advance(800);
    EXPECT_TRUE(teacher->showsText("Zeynep Demir Ak"));
    EXPECT_TRUE(teacher->visible("slide-1"));
    EXPECT_TRUE(teacher->visible("kendiSiralama"));

    teacher->send({{"cmd", "tap"}, {"id", "geriBtn"}});
    EXPECT_TRUE(teacher->waitForScene("homePageOgretmen", kSceneWithinMs));
}

} // namespace
