// Signing in against the development service: a new student registers with the SMS code the service
// sends and lands signed in; a seeded teacher logs in; a forgotten password is replaced through the
// password link and the new one works. The client runs as `kovalen --headless --drive`.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kConsumerKey = "account-e2e-key";
constexpr const char* kConsumerSecret = "account-e2e-secret-value";

// A child process with standard input and output on pipes; standard error goes to a file.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const fs::path& errFile)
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
        m_in = in[1];
        m_out = out[0];
    }
    ~ChildProcess()
    {
        ::close(m_in);
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        ::close(m_out);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of standard output, or nothing when none came within timeoutMs.
    std::optional<std::string> readLine(int timeoutMs)
    {
        for (;;) {
            if (const auto nl = m_buffer.find('\n'); nl != std::string::npos) {
                std::string line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return line;
            }
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0)
                return std::nullopt;
            char buf[4096];
            const ssize_t n = ::read(m_out, buf, sizeof buf);
            if (n <= 0)
                return std::nullopt;
            m_buffer.append(buf, static_cast<std::size_t>(n));
        }
    }
    void writeLine(const std::string& line)
    {
        const std::string data = line + "\n";
        if (::write(m_in, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
            throw std::runtime_error("write to child");
    }

private:
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    std::string m_buffer;
};

bool executablesPresent()
{
    return fs::exists(KV_E2E_CLIENT) && fs::exists(KV_E2E_SERVICE);
}

class DevService {
public:
    explicit DevService(const fs::path& dir)
    {
        const fs::path settings = dir / "service-settings.json";
        std::ofstream(settings) << json{{"consumerKey", kConsumerKey}, {"consumerSecret", kConsumerSecret}}.dump();
        m_process = std::make_unique<ChildProcess>(
            std::vector<std::string>{KV_E2E_SERVICE, "--port", "0", "--db", (dir / "service.sqlite").string(), "--seed",
                                     "--dev", "--settings", settings.string()},
            dir / "service.err");
        const std::regex listening(R"(listening on (http://127\.0\.0\.1:\d+/api/))");
        while (auto line = m_process->readLine(10000)) {
            std::smatch m;
            if (std::regex_search(*line, m, listening)) {
                m_apiUrl = m[1];
                break;
            }
        }
    }
    [[nodiscard]] const std::string& apiUrl() const { return m_apiUrl; }

    // The first later console line matching the pattern; its first group.
    std::string awaitDevLine(const std::string& pattern, int timeoutMs = 10000)
    {
        const std::regex re(pattern);
        while (auto line = m_process->readLine(timeoutMs)) {
            std::smatch m;
            if (std::regex_search(*line, m, re))
                return m[1];
        }
        return "";
    }

private:
    std::unique_ptr<ChildProcess> m_process;
    std::string m_apiUrl;
};

class DrivenClient {
public:
    DrivenClient(const fs::path& dir, const std::string& apiUrl)
    {
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "temp");
        const fs::path settings = dir / "client-settings.json";
        std::ofstream(settings) << json{{"apiUrl", apiUrl},
                                        {"consumerKey", kConsumerKey},
                                        {"consumerSecret", kConsumerSecret},
                                        {"analyticsTrackingId", "UA-E2E"},
                                        {"pushAppId", "e2e"},
                                        {"pushSenderId", "e2e"}}
                                       .dump();
        m_process = std::make_unique<ChildProcess>(
            std::vector<std::string>{KV_E2E_CLIENT, "--headless", "--drive", "--settings", settings.string(), "--data-dir",
                                     (dir / "data").string(), "--temp-dir", (dir / "temp").string()},
            dir / "client.err");
    }

    json send(const json& command)
    {
        m_process->writeLine(command.dump());
        const auto line = m_process->readLine(60000);
        if (!line)
            return {{"ok", false}, {"error", "no reply"}};
        const json reply = json::parse(*line, nullptr, false);
        EXPECT_TRUE(reply.value("ok", false)) << command.dump() << " -> " << *line;
        return reply;
    }
    void advance(double ms) { send({{"cmd", "advance"}, {"ms", ms}}); }
    void tap(const std::string& id)
    {
        send({{"cmd", "tap"}, {"id", id}});
        advance(400);
    }
    void fill(const std::string& id, const std::string& text)
    {
        send({{"cmd", "type"}, {"id", id}, {"text", text}});
        send({{"cmd", "blur"}});
    }
    // Waits (in virtual time, each step awaiting the service) for an alert and presses its only button.
    std::string acceptAlert(const std::string& expectedTitle)
    {
        for (int i = 0; i < 50; ++i) {
            const json alerts = send({{"cmd", "state"}})["alerts"];
            if (!alerts.empty()) {
                EXPECT_EQ(alerts.back().value("title", ""), expectedTitle) << alerts.dump();
                const std::string message = alerts.back().value("message", "");
                send({{"cmd", "alert"}, {"index", 1}});
                advance(400);
                return message;
            }
            advance(100);
        }
        ADD_FAILURE() << "no alert titled " << expectedTitle;
        return "";
    }
    bool waitForScene(const std::string& scene)
    {
        for (int i = 0; i < 50; ++i) {
            if (send({{"cmd", "state"}}).value("scene", "") == scene)
                return true;
            advance(100);
        }
        return false;
    }

private:
    std::unique_ptr<ChildProcess> m_process;
};

class AccountEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!executablesPresent())
            GTEST_SKIP() << "kovalen or kovalen-service not built";
        char pattern[] = "/tmp/kovalen-account-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_service = std::make_unique<DevService>(m_dir);
        ASSERT_FALSE(m_service->apiUrl().empty()) << "the service did not start";
    }
    void TearDown() override
    {
        m_service.reset();
        if (!m_dir.empty())
            fs::remove_all(m_dir);
    }
    DrivenClient client(const std::string& name) { return DrivenClient(m_dir / name, m_service->apiUrl()); }

    fs::path m_dir;
    std::unique_ptr<DevService> m_service;
};

TEST_F(AccountEndToEnd, NewStudentRegistersConfirmsBySmsAndLandsSignedIn)
{
    auto app = client("register");
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    app.tap("kayitOlBtnEtkiAlan");
    app.fill("adSoyadText", "Elif Öztürk");
    app.fill("gsmNoText", "5557770001");
    app.tap("sinifSecText");
    app.send({{"cmd", "tap"}, {"id", "pickerItem-1"}});
    app.advance(900);
    EXPECT_NE(app.send({{"cmd", "find"}, {"id", "sinifSecText"}}).value("text", "SINIF"), "SINIF");
    app.fill("sifreTextRegister", "elif2024");
    app.fill("sifreTextRegister2", "elif2024");
    app.send({{"cmd", "tap"}, {"id", "kullanimSozlesmesiBtn"}});
    app.acceptAlert("Kullanım Sözleşmesi");
    app.send({{"cmd", "tap"}, {"id", "registerBtn"}});
    app.acceptAlert("Tebrikler");

    const std::string code = m_service->awaitDevLine(R"(SMS 5557770001: .*?(\d{5})\s*$)");
    ASSERT_EQ(code.size(), 5u);
    app.fill("kodText", code);
    app.send({{"cmd", "tap"}, {"id", "smsOnayBtn"}});
    app.acceptAlert("Tebrikler");
    EXPECT_TRUE(app.waitForScene("homePage"));
}

TEST_F(AccountEndToEnd, SeededTeacherLogsIn)
{
    auto app = client("teacher");
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    app.fill("telNoText", "5550000002");
    app.fill("sifreText", "ogretmen123");
    app.send({{"cmd", "tap"}, {"id", "loginBtn"}});
    EXPECT_TRUE(app.waitForScene("homePageOgretmen"));
}

TEST_F(AccountEndToEnd, PasswordLinkReplacesTheForgottenPassword)
{
    {
        auto app = client("reset");
        ASSERT_TRUE(app.waitForScene("welcomePage"));
        app.tap("sifremiUnuttumBtn");
        app.fill("telNoTextSifremiUnuttum", "5550000001");
        app.send({{"cmd", "tap"}, {"id", "sifremiUnuttumGonderBtn"}});
        app.acceptAlert("Bilgi");
        const std::string link = m_service->awaitDevLine(R"((kovalen://\S+))");
        ASSERT_FALSE(link.empty());
        app.send({{"cmd", "openUrl"}, {"url", link}});
        app.advance(400);
        EXPECT_TRUE(app.send({{"cmd", "find"}, {"id", "yeniSifreText"}}).value("visible", false));
        app.fill("yeniSifreText", "yeniOgrenci9");
        app.fill("yeniSifreTekrarText", "yeniOgrenci9");
        app.send({{"cmd", "tap"}, {"id", "yeniSifreGonderBtn"}});
        app.acceptAlert("Tebrikler");
        app.fill("telNoText", "5550000001");
        app.fill("sifreText", "yeniOgrenci9");
        app.send({{"cmd", "tap"}, {"id", "loginBtn"}});
        EXPECT_TRUE(app.waitForScene("homePage"));
    }
    // The old password no longer works.
    auto again = client("reset-old");
    ASSERT_TRUE(again.waitForScene("welcomePage"));
    again.fill("telNoText", "5550000001");
    again.fill("sifreText", "ogrenci123");
    again.send({{"cmd", "tap"}, {"id", "loginBtn"}});
    again.acceptAlert("Uyarı");
    EXPECT_EQ(again.send({{"cmd", "state"}}).value("scene", ""), "welcomePage");
}

} // namespace
