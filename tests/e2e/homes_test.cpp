// The homes against the development service: a seeded student and teacher sign in through the welcome
// screen and the figures, badge, notification routing and sign-out follow what the service holds.

#include "e2eSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using kv::e2e::DevService;
using kv::e2e::DrivenClient;
using kv::e2e::executablesPresent;
using kv::e2e::kConsumerKey;
using kv::e2e::kConsumerSecret;

// How long a scene change may take here, in virtual time.
constexpr double kSceneWithinMs = 3000;

void openMenuEntry(DrivenClient& client, const std::string& entry)
{
    client.send({{"cmd", "tap"}, {"id", "yanMenuBtn"}});
    client.advance(300);
    client.send({{"cmd", "tap"}, {"id", entry}});
}

// Speaks to the service directly, as a second device would (the teacher who answers).
class ServiceCaller {
public:
    explicit ServiceCaller(int port) : m_http("127.0.0.1", port), m_port(port) { m_http.set_read_timeout(10); }
    json post(const std::string& path, const httplib::Params& form)
    {
        auto res = m_http.Post(("/api/" + path).c_str(), headers(), form);
        return res ? json::parse(res->body, nullptr, false) : json();
    }
    json get(const std::string& path)
    {
        auto res = m_http.Get(("/api/" + path).c_str(), headers());
        return res ? json::parse(res->body, nullptr, false) : json();
    }
    json upload(const std::string& path, const httplib::MultipartFormDataItems& items)
    {
        auto res = m_http.Post(("/api/" + path).c_str(), headers(), items);
        return res ? json::parse(res->body, nullptr, false) : json();
    }
    void signIn(const std::string& phone, const std::string& password)
    {
        const auto hand = post("token", {{"device", R"({"uuid":"e2e-teacher-device","platform":"Linux"})"}});
        m_token = hand.value("Authorization", "");
        ASSERT_FALSE(m_token.empty());
        ASSERT_EQ(post("user/login", {{"mobilePhone", phone}, {"password", password}}).value("status", 0), 1);
    }
    std::string devPage()
    {
        auto res = m_http.Get("/dev/");
        return res ? res->body : "";
    }
    void setStatus(const std::string& questionID, const std::string& status)
    {
        // As the page's own form sends it from a browser: with the service's Origin.
        auto res = m_http.Post("/dev/question/status", {{"Origin", "http://127.0.0.1:" + std::to_string(m_port)}},
                               "questionID=" + questionID + "&status=" + status, "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 303);
    }

private:
    httplib::Headers headers() const
    {
        httplib::Headers h{{"CONSUMERKEY", kConsumerKey}, {"CONSUMERSECRET", kConsumerSecret}};
        if (!m_token.empty())
            h.emplace("Auth", m_token);
        return h;
    }
    httplib::Client m_http;
    int m_port;
    std::string m_token;
};

struct DevQuestion {
    std::string id, lecture, status;
};

// The admin page's table of questions: id, lecture, student, status.
std::vector<DevQuestion> devQuestions(const std::string& html)
{
    std::vector<DevQuestion> out;
    const std::regex row(R"(<tr><td>(\d+)</td><td>([^<]*)</td><td>[^<]*</td><td>([a-z]+)</td>)");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator(); ++it)
        out.push_back({(*it)[1], (*it)[2], (*it)[3]});
    return out;
}

class HomesEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!executablesPresent())
            GTEST_SKIP() << "kovalen or kovalen-service is not built";
        m_root = fs::temp_directory_path() / ("kovalen-e2e-homes-" + std::to_string(getpid()));
        fs::create_directories(m_root);
        m_service = std::make_unique<DevService>(m_root);
        ASSERT_NE(m_service->port(), 0) << m_service->startOutput();
        m_port = m_service->port();
    }
    void TearDown() override
    {
        m_service.reset();
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    std::unique_ptr<DrivenClient> client(const std::string& name)
    {
        return std::make_unique<DrivenClient>(m_root / name, m_service->apiUrl());
    }

    fs::path m_root;
    int m_port = 0;
    std::unique_ptr<DevService> m_service;
};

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

    ServiceCaller admin(m_port);
    auto questions = devQuestions(admin.devPage());
    const auto waiting =
        std::count_if(questions.begin(), questions.end(), [](auto& q) { return q.status == "waiting"; });
    const auto answered =
        std::count_if(questions.begin(), questions.end(), [](auto& q) { return q.status == "answered"; });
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
    admin.setStatus(fen->id, "declined");
    student->advance(3000);
    EXPECT_TRUE(student->showsText(count(waiting - 1)));

    // A teacher answers the Matematik question: an unread notification and one more answered question.
    const auto math = std::find_if(questions.begin(), questions.end(),
                                   [](auto& q) { return q.status == "waiting" && q.lecture == "Matematik"; });
    ASSERT_NE(math, questions.end());
    ServiceCaller teacher(m_port);
    teacher.signIn("5550000002", "ogretmen123");
    ASSERT_EQ(teacher.post("question/" + math->id + "/take", {}).value("status", 0), 1);
    const auto question = teacher.get("question/get/" + math->id);
    const std::string classLectureID = question["data"].value("classLectureID", "");
    const auto categories = teacher.get("class/lecture/" + classLectureID + "/category/list");
    ASSERT_TRUE(categories.is_array() && !categories.empty()) << categories.dump();
    const std::string catID = categories[0].value("catID", "");
    const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9", 22);
    const auto sent = teacher.upload("question/answer/post", {{"questionID", math->id, "", ""},
                                                              {"catID", catID, "", ""},
                                                              {"content", "", "", ""},
                                                              {"answerPhoto", jpeg, "cevap.jpg", "image/jpeg"}});
    ASSERT_EQ(sent.value("status", 0), 1) << sent.dump();
    student->advance(3000);
    EXPECT_TRUE(student->visible("bildirimBadge"));
    EXPECT_TRUE(student->showsText(count(answered + 1)));
    EXPECT_TRUE(student->showsText(count(waiting - 2)));

    // The notification's "Git" opens the question's detail through question/get/.
    openMenuEntry(*student, "bildirimlerBtn");
    ASSERT_TRUE(student->waitForScene("bildirimlerSayfa", kSceneWithinMs));
    student->advance(500);
    student->send({{"cmd", "tap"}, {"id", "bildirim-1"}});
    const auto alerts = student->send({{"cmd", "state"}})["alerts"];
    ASSERT_EQ(alerts.size(), 1u);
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
    student->advance(3500);
    EXPECT_FALSE(student->visible("bildirimBadge"));

    openMenuEntry(*student, "cikisYapBtn");
    student->send({{"cmd", "alert"}, {"button", "Çıkış Yap"}});
    EXPECT_TRUE(student->waitForScene("welcomePage", kSceneWithinMs));
}

TEST_F(HomesEndToEnd, TeacherSeesRankingPoolAndAnsweredCounts)
{
    ServiceCaller caller(m_port);
    caller.signIn("5550000002", "ogretmen123");
    const auto meta = caller.get("user/meta/check");
    ASSERT_TRUE(meta.contains("competitionData")) << meta.dump();

    auto teacher = client("teacher");
    teacher->advance(1000);
    teacher->signIn("5550000002", "ogretmen123");
    ASSERT_TRUE(teacher->waitForScene("homePageOgretmen", kSceneWithinMs));
    teacher->advance(500);
    EXPECT_TRUE(teacher->showsText("Ahmet Kaya"));
    EXPECT_TRUE(
        teacher->showsText(std::to_string(meta["competitionData"]["listOrder"].get<long long>()) + ". Sıradasın"));
    EXPECT_TRUE(teacher->showsText(count(meta["waitingQuestionCount"].get<long long>())));
    EXPECT_TRUE(teacher->showsText(count(meta["solvedQuestionCount"].get<long long>())));
}

} // namespace
