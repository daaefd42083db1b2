// The homes against the development service: a seeded student and teacher sign in through the welcome
// screen and the figures, badge, notification routing and sign-out follow what the service holds.

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kConsumerKey = "e2e-consumer-key";
constexpr const char* kConsumerSecret = "e2e-consumer-secret";

// A child process with its standard input and output on pipes and its standard error in a file.
class Child {
public:
    Child(const std::vector<std::string>& argv, const fs::path& errFile)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            throw std::runtime_error("pipe");
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, 2);
            ::close(in[1]);
            ::close(out[0]);
            std::vector<char*> args;
            for (const auto& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_in = fdopen(in[1], "w");
        m_out = fdopen(out[0], "r");
    }
    ~Child()
    {
        if (m_in)
            fclose(m_in);
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out)
            fclose(m_out);
    }
    std::string readLine()
    {
        std::string line;
        char buf[4096];
        while (fgets(buf, sizeof buf, m_out)) {
            line += buf;
            if (!line.empty() && line.back() == '\n')
                break;
        }
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        return line;
    }
    void writeLine(const std::string& line)
    {
        fputs((line + "\n").c_str(), m_in);
        fflush(m_in);
    }

private:
    pid_t m_pid = -1;
    FILE* m_in = nullptr;
    FILE* m_out = nullptr;
};

// kovalen --headless --drive with its own data and temporary directories.
class Client {
public:
    Client(const fs::path& settings, const fs::path& dir)
        : m_dir(dir),
          m_child({KV_E2E_CLIENT, "--headless", "--drive", "--settings", settings.string(), "--data-dir",
                   (dir / "data").string(), "--temp-dir", (dir / "tmp").string()},
                  dir / "client.err")
    {
    }
    json cmd(const json& c)
    {
        m_child.writeLine(c.dump());
        const auto reply = json::parse(m_child.readLine(), nullptr, false);
        EXPECT_TRUE(reply.is_object() && reply.value("ok", false)) << c.dump() << " -> " << reply.dump();
        return reply;
    }
    void advance(double ms) { cmd({{"cmd", "advance"}, {"ms", ms}}); }
    std::string scene() { return cmd({{"cmd", "state"}}).value("scene", ""); }
    bool waitForScene(const std::string& name, double ms = 3000)
    {
        for (double t = 0; t <= ms; t += 100) {
            if (scene() == name)
                return true;
            advance(100);
        }
        return scene() == name;
    }
    std::vector<std::string> texts() { return cmd({{"cmd", "texts"}})["texts"].get<std::vector<std::string>>(); }
    bool showsText(const std::string& text)
    {
        const auto all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    bool visible(const std::string& id)
    {
        const auto r = cmd({{"cmd", "find"}, {"id", id}});
        return r.value("found", false) && r.value("visible", false);
    }
    void signIn(const std::string& phone, const std::string& password)
    {
        ASSERT_TRUE(waitForScene("welcomePage"));
        cmd({{"cmd", "type"}, {"id", "telNoText"}, {"text", phone}});
        cmd({{"cmd", "type"}, {"id", "sifreText"}, {"text", password}});
        cmd({{"cmd", "blur"}});
        cmd({{"cmd", "tap"}, {"id", "loginBtn"}});
    }
    void openMenuEntry(const std::string& entry)
    {
        cmd({{"cmd", "tap"}, {"id", "yanMenuBtn"}});
        advance(300);
        cmd({{"cmd", "tap"}, {"id", entry}});
    }

private:
    fs::path m_dir;
    Child m_child;
};

// Speaks to the service directly, as a second device would (the teacher who answers).
class ServiceCaller {
public:
    explicit ServiceCaller(int port) : m_http("127.0.0.1", port) { m_http.set_read_timeout(10); }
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
        auto res = m_http.Post("/dev/question/status", "questionID=" + questionID + "&status=" + status,
                               "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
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
        if (!fs::exists(KV_E2E_CLIENT) || !fs::exists(KV_E2E_SERVICE))
            GTEST_SKIP() << "kovalen or kovalen-service is not built";
        m_root = fs::temp_directory_path() / ("kovalen-e2e-homes-" + std::to_string(getpid()));
        fs::create_directories(m_root);
        std::ofstream(m_root / "service.json") << json{{"consumerKey", kConsumerKey}, {"consumerSecret", kConsumerSecret}}.dump();
        m_service = std::make_unique<Child>(std::vector<std::string>{KV_E2E_SERVICE, "--port", "0", "--db",
                                                                     (m_root / "db.sqlite").string(), "--seed", "--dev",
                                                                     "--settings", (m_root / "service.json").string()},
                                            m_root / "service.err");
        const std::string first = m_service->readLine();
        std::smatch m;
        ASSERT_TRUE(std::regex_search(first, m, std::regex(R"(127\.0\.0\.1:(\d+)/api/)"))) << first;
        m_port = std::stoi(m[1]);
        const std::string api = "http://127.0.0.1:" + std::to_string(m_port) + "/api/";
        std::ofstream(m_root / "client.json")
            << json{{"apiUrl", api},         {"consumerKey", kConsumerKey}, {"consumerSecret", kConsumerSecret},
                    {"analyticsTrackingId", "e2e"}, {"pushAppId", "e2e"},         {"pushSenderId", "e2e"}}
                   .dump();
    }
    void TearDown() override
    {
        m_service.reset();
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    std::unique_ptr<Client> client(const std::string& name)
    {
        fs::create_directories(m_root / name);
        return std::make_unique<Client>(m_root / "client.json", m_root / name);
    }

    fs::path m_root;
    int m_port = 0;
    std::unique_ptr<Child> m_service;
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
    ASSERT_TRUE(student->waitForScene("homePage"));
    student->advance(500);

    ServiceCaller admin(m_port);
    auto questions = devQuestions(admin.devPage());
    const auto waiting = std::count_if(questions.begin(), questions.end(), [](auto& q) { return q.status == "waiting"; });
    const auto answered = std::count_if(questions.begin(), questions.end(), [](auto& q) { return q.status == "answered"; });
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
    student->openMenuEntry("bildirimlerBtn");
    ASSERT_TRUE(student->waitForScene("bildirimlerSayfa"));
    student->advance(500);
    student->cmd({{"cmd", "tap"}, {"id", "bildirim-1"}});
    const auto alerts = student->cmd({{"cmd", "state"}})["alerts"];
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["buttons"], json({"Kapat", "Git"}));
    student->cmd({{"cmd", "alert"}, {"button", "Git"}});
    ASSERT_TRUE(student->waitForScene("soruDetaySayfa"));
    student->advance(500);

    // Back through the answered list to the home, whose badge is gone now that the list was read.
    student->cmd({{"cmd", "tap"}, {"id", "geriBtn"}});
    ASSERT_TRUE(student->waitForScene("sorularimList"));
    student->advance(500);
    student->cmd({{"cmd", "tap"}, {"id", "geriBtn"}});
    ASSERT_TRUE(student->waitForScene("homePage"));
    student->advance(3500);
    EXPECT_FALSE(student->visible("bildirimBadge"));

    student->openMenuEntry("cikisYapBtn");
    student->cmd({{"cmd", "alert"}, {"button", "Çıkış Yap"}});
    EXPECT_TRUE(student->waitForScene("welcomePage"));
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
    ASSERT_TRUE(teacher->waitForScene("homePageOgretmen"));
    teacher->advance(500);
    EXPECT_TRUE(teacher->showsText("Ahmet Kaya"));
    EXPECT_TRUE(teacher->showsText(std::to_string(meta["competitionData"]["listOrder"].get<long long>()) + ". Sıradasın"));
    EXPECT_TRUE(teacher->showsText(count(meta["waitingQuestionCount"].get<long long>())));
    EXPECT_TRUE(teacher->showsText(count(meta["solvedQuestionCount"].get<long long>())));
}

} // namespace
