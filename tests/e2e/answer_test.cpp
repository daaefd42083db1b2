// The road of one question against the development service, with three driven clients at once: the
// student asks, the first teacher takes it from the pool (the second teacher's take is refused),
// records a voice answer, listens and sends; the pool of the second teacher drops the row; the student's
// home counts it; then the answer is edited to a photo and the service holds the photo.

#include "e2eSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using kv::e2e::DrivenClient;
using kv::e2e::kSceneWithinMs;
using kv::e2e::ServiceCaller;

constexpr double kCheckMs = 3000;

// The centre of an object, for raw touches.
std::pair<double, double> centreOf(DrivenClient& client, const std::string& id)
{
    const auto b = client.find(id)["bounds"];
    return {b[0].get<double>() + b[2].get<double>() / 2, b[1].get<double>() + b[3].get<double>() / 2};
}

// Waits in virtual time for an alert and returns it (null after withinMs).
json awaitAlert(DrivenClient& client, double withinMs = 5000)
{
    for (double waited = 0; waited <= withinMs; waited += 100) {
        const auto alerts = client.alerts();
        if (!alerts.empty())
            return alerts.back();
        client.advance(100);
    }
    return nullptr;
}

class AnswerEndToEnd : public kv::e2e::EndToEndTest {
protected:
    void setUpWithService() override
    {
        m_photo = m_root / "photo.jpg";
        const std::string convert = "convert -size 600x800 gradient:teal-white '" + m_photo.string() + "' 2>/dev/null";
        if (std::system(convert.c_str()) != 0 || !fs::exists(m_photo))
            GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
    void camera(DrivenClient& c) { c.send({{"cmd", "camera"}, {"result", "completed"}, {"source", m_photo.string()}}); }

    fs::path m_photo;
};

// The row ids of the pool, from the texts the driver can find: "soru-<id>" of every visible row.
std::string newestRowOf(DrivenClient& teacher, int from, int to)
{
    for (int id = to; id >= from; --id)
        if (teacher.isShown("soru-" + std::to_string(id)))
            return std::to_string(id);
    return "";
}

TEST_F(AnswerEndToEnd, AQuestionIsTakenAnsweredByVoiceThenEditedToAPhoto)
{
    // The student asks.
    auto student = client("student");
    student->advance(1000);
    student->signIn("5550000001", "ogrenci123");
    ASSERT_TRUE(student->waitForScene("homePage", kSceneWithinMs));
    student->advance(500);
    ASSERT_TRUE(student->showsText("3 Soru")) << "three answered questions seeded";
    student->tap("yeniSoruIconBtn");
    ASSERT_TRUE(student->waitForScene("newQuestionPage", kSceneWithinMs));
    student->tap("dersSecBtn");
    student->tap("pickerItem-1"); // Matematik
    student->advance(500);
    student->tap("fotoCerceve");
    student->pressAlert("Kameradan");
    camera(*student);
    student->advance(200);
    student->fill("aciklamaText", "x kaç?");
    student->tap("soruGonderBtn");
    const auto asked = awaitAlert(*student);
    ASSERT_EQ(asked.value("title", ""), "Tebrikler") << asked.dump();
    student->pressAlert("Tamam");

    // Both teachers open their pools: the new question is the newest row.
    auto teacher = client("teacher");
    auto other = client("other");
    teacher->advance(1000);
    teacher->signIn("5550000002", "ogretmen123");
    other->advance(1000);
    other->signIn("5550000003", "ogretmen123");
    for (auto* t : {teacher.get(), other.get()}) {
        ASSERT_TRUE(t->waitForScene("homePageOgretmen", kSceneWithinMs));
        t->advance(500);
        t->tap("soruSayisiGroup");
        ASSERT_TRUE(t->waitForScene("sorularimListOgretmen", kSceneWithinMs));
        t->advance(500);
    }
    const std::string id = newestRowOf(*teacher, 1, 50);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(other->isShown("soru-" + id));
    const std::string row = "soru-" + id;

    // The first teacher takes it; the second is refused with the service's text.
    teacher->tap(row);
    ASSERT_TRUE(teacher->waitForScene("soruCevaplaSayfa", kSceneWithinMs));
    teacher->advance(600);
    teacher->tap("cevapBtn");
    teacher->pressAlert("Evet");
    teacher->advance(500);
    ASSERT_TRUE(teacher->isShown("soruGonderBtn"));

    other->tap(row);
    ASSERT_TRUE(other->waitForScene("soruCevaplaSayfa", kSceneWithinMs));
    other->advance(600);
    other->tap("cevapBtn");
    other->pressAlert("Evet");
    const auto refused = awaitAlert(*other);
    EXPECT_EQ(refused.value("title", ""), "Hata!");
    EXPECT_EQ(refused.value("message", ""), "Bu soru şu anda başka bir öğretmen tarafından cevaplanıyor.");
    other->pressAlert("Tamam");
    other->tap("geriBtn");
    ASSERT_TRUE(other->waitForScene("sorularimListOgretmen", kSceneWithinMs));
    other->advance(kCheckMs + 500);
    EXPECT_TRUE(other->isShown(row)) << "the held question stays in the pool";

    // Twelve seconds of voice, listened to, a category, sent.
    teacher->tap("fotoCerceve");
    teacher->pressAlert("Sesli Cevap");
    teacher->advance(500);
    const auto [x, y] = centreOf(*teacher, "sesBtn");
    teacher->touch("began", x, y);
    teacher->advance(12100);
    teacher->touch("ended", x, y);
    EXPECT_EQ(teacher->text("sesSayac"), "00:12");
    teacher->touchAt(x, y);
    EXPECT_EQ(teacher->send({{"cmd", "sound"}}).value("playing", json()), "cevapSesi.wav");
    teacher->advance(12500);
    EXPECT_TRUE(teacher->send({{"cmd", "sound"}})["playing"].is_null()) << "played to its end";
    teacher->tap("kapatBtn");
    teacher->tap("dersSecBtn");
    teacher->tap("pickerItem-1");
    teacher->advance(500);
    teacher->tap("soruGonderBtn");
    const auto sent = awaitAlert(*teacher);
    ASSERT_EQ(sent.value("title", ""), "Tebrikler") << sent.dump();
    teacher->pressAlert("Tamam");
    ASSERT_TRUE(teacher->waitForScene("sorularimListOgretmen", kSceneWithinMs));
    teacher->advance(500);
    EXPECT_FALSE(teacher->isShown(row)) << "the reloaded pool no longer lists it";

    // The second teacher's pool drops it at its next check; the student's home counts it.
    other->advance(kCheckMs + 500);
    EXPECT_FALSE(other->isShown(row));
    student->advance(3500);
    EXPECT_TRUE(student->showsText("4 Soru"));

    ServiceCaller reader(m_service->port());
    reader.signIn("5550000001", "ogrenci123");
    EXPECT_EQ(reader.get("question/get/" + id)["data"]["answer"]["fileType"], "sound");

    // The edit: from the answered list to the detail, "Düzenle", the recording deleted, a photo instead.
    teacher->tap("geriBtn");
    ASSERT_TRUE(teacher->waitForScene("homePageOgretmen", kSceneWithinMs));
    teacher->advance(500);
    teacher->tap("cevapSayisiGroup");
    ASSERT_TRUE(teacher->waitForScene("sorularimListOgretmen", kSceneWithinMs));
    teacher->advance(500);
    teacher->tap(row);
    ASSERT_TRUE(teacher->waitForScene("soruDetaySayfa", kSceneWithinMs));
    teacher->advance(1500);
    teacher->tap("cevapBtn");
    teacher->advance(500);
    teacher->tap("editBtn");
    teacher->pressAlert("Düzenle");
    ASSERT_TRUE(teacher->waitForScene("soruCevaplaSayfa", kSceneWithinMs));
    teacher->advance(600);
    EXPECT_EQ(teacher->text("soruGonderBtn"), "Kaydet");
    teacher->tap("fotoCerceve");
    teacher->advance(500);
    teacher->tap("sesSilBtn");
    teacher->pressAlert("Sil");
    teacher->tap("kapatBtn");
    teacher->tap("fotoCerceve");
    teacher->pressAlert("Kameradan Resim");
    camera(*teacher);
    teacher->advance(300);
    teacher->tap("soruGonderBtn");
    const auto edited = awaitAlert(*teacher);
    ASSERT_EQ(edited.value("title", ""), "Tebrikler") << edited.dump();
    teacher->pressAlert("Tamam");
    ASSERT_TRUE(teacher->waitForScene("sorularimListOgretmen", kSceneWithinMs));

    const auto answer = reader.get("question/get/" + id)["data"]["answer"];
    EXPECT_EQ(answer["fileType"], "image");
    EXPECT_NE(answer.value("file", "").find("/answer/"), std::string::npos);
}

} // namespace
