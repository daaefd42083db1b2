// The homes against the development service: a seeded student and teacher sign in through the welcome
// screen and the figures, badge, notification routing and sign-out follow what the service holds.

#include "e2eSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

using kv::e2e::DrivenClient;
using kv::e2e::kSceneWithinMs;
using kv::e2e::ServiceCaller;

// Leaves the result of the tap to the caller, who waits for a scene or answers an alert. The 300
// ms of virtual time between the two taps let the menu come in before one of its entries is
// tapped.
void openMenuEntry(DrivenClient& client, const std::string& entry)
{
    client.send({{"cmd", "tap"}, {"id", "yanMenuBtn"}});
    client.advance(300);
    client.send({{"cmd", "tap"}, {"id", entry}});
}

struct DevQuestion {
    std::string id, lecture, status;
};

// The admin page's table of questions: id, lecture, student, status.
std::vector<DevQuestion> devQuestions(const std::string& html)
{
    std::vector<DevQuestion> out;
    // The student cell is matched but not captured, so group 3 is the status: a row with the cells
    // 7, Matematik, Elif, waiting gives {"7", "Matematik", "waiting"}. A row that does not fit,
    // for instance with markup inside a cell, is passed over without an error and would lower the
    // counts taken from the result. The regex is a named local because the iterator keeps a
    // pointer to it.
    const std::regex row(R"(<tr><td>(\d+)</td><td>([^<]*)</td><td>[^<]*</td><td>([a-z]+)</td>)");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator(); ++it)
        out.push_back({(*it)[1], (*it)[2], (*it)[3]});
    return out;
}

class HomesEndToEnd : public kv::e2e::EndToEndTest {};

// The label a count is expected to have on a home card: count(3) is "3 Soru".
std::string count(long long n)
{
    return std::to_string(n) + " Soru";
}

TEST_F(HomesEndToEnd, StudentSeesTheServiceFollowsItAndSignsOut)
{
    auto student = client("student");
    student->advance(1000);
    student->signIn("5550000001", "ogrenci123");
    ASSERT_TRUE(student->waitForScene("homePage", kSceneWithinMs));
    student->advance(500);

    ServiceCaller admin(m_service->port());
    // Read once, before anything changes. The later expectations are worked out from this
    // snapshot, and the iterators found below point into it, so it must not be refilled or
    // altered.
    auto questions = devQuestions(admin.devPage(m_service->adminKey()));
    const auto waiting =
        std::count_if(questions.begin(), questions.end(), [](auto& q) { return q.status == "waiting"; });
    const auto answered =
        std::count_if(questions.begin(), questions.end(), [](auto& q) { return q.status == "answered"; });
    // The test uses up two waiting questions, one declined and one answered, and ends by expecting
    // waiting - 2.
    ASSERT_GE(waiting, 2);
    EXPECT_TRUE(student->showsText("Merhaba,"));
    EXPECT_TRUE(student->showsText("Elif Yıldız"));
    EXPECT_TRUE(student->showsText("20 Kredi"));
    EXPECT_TRUE(student->showsText(count(waiting)));
    EXPECT_TRUE(student->showsText(count(answered)));
    EXPECT_FALSE(student->visible("bildirimBadge")); // the seeded notifications are all read

    // The admin page moves one question on: the cards follow within 3 s of virtual time.
    const auto fen = std::find_if(questions.begin(), questions.end(),
                                  [](auto& q) { return q.status == "waiting" && q.lecture == "Fen Bilimleri"; });
    ASSERT_NE(fen, questions.end());
    admin.setStatus(m_service->adminKey(), fen->id, "declined");
    student->advance(3000);
    // A declined question leaves the waiting count without joining the answered one: 3 waiting
    // become "2 Soru".
    EXPECT_TRUE(student->showsText(count(waiting - 1)));

    // A teacher answers the Matematik question: an unread notification and one more answered question.
    const auto math = std::find_if(questions.begin(), questions.end(),
                                   [](auto& q) { return q.status == "waiting" && q.lecture == "Matematik"; });
    ASSERT_NE(math, questions.end());
    ServiceCaller teacher(m_service->port());
    teacher.signIn("5550000002", "ogretmen123");
    // The teacher takes the question before posting an answer to it; a reply without a status
    // counts as 0 and fails here.
    ASSERT_EQ(teacher.post("question/" + math->id + "/take", {}).value("status", 0), 1);
    const auto question = teacher.get("question/get/" + math->id);
    // The answer needs a category, reached step by step: the question names its class lecture,
    // that lecture lists its categories, and the first one's catID goes into the form.
    const std::string classLectureID = question["data"].value("classLectureID", "");
    const auto categories = teacher.get("class/lecture/" + classLectureID + "/category/list");
    ASSERT_TRUE(categories.is_array() && !categories.empty()) << categories.dump();
    const std::string catID = categories[0].value("catID", "");
    // The length is given because the bytes contain zeros; built from the pointer alone, the
    // string would end after the first four.
    const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9", 22);
    // Each item is name, content, file name and content type; the plain form fields leave the last
    // two empty.
    const auto sent = teacher.upload("question/answer/post", {{"questionID", math->id, "", ""},
                                                              {"catID", catID, "", ""},
                                                              {"content", "", "", ""},
                                                              {"answerPhoto", jpeg, "cevap.jpg", "image/jpeg"}});
    ASSERT_EQ(sent.value("status", 0), 1) << sent.dump();
    student->advance(3000);
    EXPECT_TRUE(student->visible("bildirimBadge"));
    EXPECT_TRUE(student->showsText(count(answered + 1)));
    // Both changes together: from 3 waiting, one declined and one answered leave "1 Soru".
    EXPECT_TRUE(student->showsText(count(waiting - 2)));

    // The notification's "Git" opens the question's detail through question/get/.
    openMenuEntry(*student, "bildirimlerBtn");
    ASSERT_TRUE(student->waitForScene("bildirimlerSayfa", kSceneWithinMs));
    student->advance(500);
    student->send({{"cmd", "tap"}, {"id", "bildirim-1"}});
    const auto alerts = student->send({{"cmd", "state"}})["alerts"];
    // Stops the test before alerts[0] is read from an empty list.
    ASSERT_EQ(alerts.size(), 1u);
    // Compared as a JSON array, so the order of the buttons counts too.
    EXPECT_EQ(alerts[0]["buttons"], json({"Kapat", "Git"}));
    student->send({{"cmd", "alert"}, {"button", "Git"}});
    ASSERT_TRUE(student->waitForScene("soruDetaySayfa", kSceneWithinMs));
    student->advance(500);

    // Back through the answered list to the home, whose badge is gone now that the list was read.
    student->send({{"cmd", "tap"}, {"id", "geriBtn"}});
    ASSERT_TRUE(student->waitForScene("sorularimList", kSceneWithinMs));
    student->advance(500);
    student->send({{"cmd", "tap"}, {"id", "geriBtn"}});
    ASSERT_TRUE(student->waitForScene("homePage", kSceneWithinMs));
    // Longer than the 3 s within which the home is expected to follow the service.
    student->advance(3500);
    EXPECT_FALSE(student->visible("bildirimBadge"));

    openMenuEntry(*student, "cikisYapBtn");
    // Signing out is confirmed in an alert first; the welcome screen comes only after this button.
    student->send({{"cmd", "alert"}, {"button", "Çıkış Yap"}});
    EXPECT_TRUE(student->waitForScene("welcomePage", kSceneWithinMs));
}

TEST_F(HomesEndToEnd, TeacherSeesRankingPoolAndAnsweredCounts)
{
    // The expected figures come from the service itself, asked as the same teacher over a separate
    // connection, so the test holds no seeded counts of its own.
    ServiceCaller caller(m_service->port());
    caller.signIn("5550000002", "ogretmen123");
    const auto meta = caller.get("user/meta/check");
    // Checked first because indexing a const json with a missing key is undefined behaviour.
    ASSERT_TRUE(meta.contains("competitionData")) << meta.dump();

    auto teacher = client("teacher");
    teacher->advance(1000);
    teacher->signIn("5550000002", "ogretmen123");
    ASSERT_TRUE(teacher->waitForScene("homePageOgretmen", kSceneWithinMs));
    teacher->advance(500);
    EXPECT_TRUE(teacher->showsText("Ahmet Kaya"));
    // A listOrder of 2 is expected as "2. Sıradasın".
    EXPECT_TRUE(
        teacher->showsText(std::to_string(meta["competitionData"]["listOrder"].get<long long>()) + ". Sıradasın"));
    EXPECT_TRUE(teacher->showsText(count(meta["waitingQuestionCount"].get<long long>())));
    EXPECT_TRUE(teacher->showsText(count(meta["solvedQuestionCount"].get<long long>())));
}

} // namespace
