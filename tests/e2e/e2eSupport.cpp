/*
 * Runs the service and the client as child processes and gives the end-to-end tests their handles
 * on them. EndToEndTest makes a folder for each test; DevService starts the service in it and
 * learns the address from its output; DrivenClient starts a client on that address and trades one
 * JSON line per command for one reply. ServiceCaller bypasses the client and speaks HTTP to the
 * same service. ChildProcess carries the pipes for both, and its destructor ends the process.
 */
#include "e2eSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <regex>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace kv::e2e {

std::string clientExecutable()
{
    return KV_E2E_CLIENT;
}

bool inWindow()
{
    // Worked out once, at the first call; a later change of the variable has no effect. Any value
    // but exactly "window" means headless.
    static const bool window = [] {
        const char* backend = std::getenv("KV_E2E_BACKEND");
        if (!backend || std::string(backend) != "window")
            return false;
        // The window's clients need a Qt platform; with none named they get the one that needs no display.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return true;
    }();
    return window;
}

bool executablesPresent()
{
    return fs::exists(KV_E2E_CLIENT) && fs::exists(KV_E2E_SERVICE);
}

// Collects standard output only. An empty result can mean a silent command or one that could not
// be started, and the exit status is not passed on.
std::string shellOutput(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        while (std::size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The first argument must be a path, because execv does not search PATH. Standard error goes to
// errFile, which is emptied first and whose folder must already exist.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const fs::path& errFile)
{
    // A child that dies must show up as a failed write, not as SIGPIPE ending the whole test program.
    std::signal(SIGPIPE, SIG_IGN);
    // Close-on-exec, so a later child (the client) does not hold the service's pipes open; dup2 clears
    // the flag on the descriptors the child is meant to keep.
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    m_pid = fork();
    if (m_pid == 0) {
        // Index 0 of a pipe is its read end and 1 its write end: the child reads in[0] and writes
        // out[1], the parent keeps the other two.
        dup2(in[0], 0);
        dup2(out[1], 1);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(err, 2);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only if execv failed. _exit skips the exit handlers and buffered output copied
        // from the test program, which would otherwise run or print twice.
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // With the child's ends closed above, its exit shows as end of file on m_out; an open copy of
    // out[1] would leave readLine waiting for its timeout.
    m_in = in[1];
    m_out = out[0];
    // The destructor does not run when a constructor throws, so the descriptors are closed by
    // hand.
    if (m_pid < 0) {
        ::close(m_in);
        ::close(m_out);
        throw std::runtime_error("fork");
    }
}

ChildProcess::~ChildProcess()
{
    ::close(m_in);
    kill(m_pid, SIGTERM);
    // Reaps the child and makes sure it is gone before its files are removed. The read end closes
    // afterwards, so a child still printing on its way out does not meet a broken pipe.
    waitpid(m_pid, nullptr, 0);
    ::close(m_out);
}

// Returns one line without its newline and keeps the rest: from "a\nb\nc" it gives "a", then "b"
// without polling, while "c" waits for its newline. Timeout, end of file and read error all give
// nullopt. The timeout counts from the last bytes received, so a line arriving in pieces can take
// longer.
std::optional<std::string> ChildProcess::readLine(int timeoutMs)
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

// The line must hold no newline of its own, or the child would read two. A partial write counts as
// a failure.
void ChildProcess::writeLine(const std::string& line)
{
    const std::string data = line + "\n";
    if (::write(m_in, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
        throw std::runtime_error("write to child");
}

DevService::DevService(const fs::path& dir)
{
    const fs::path settings = dir / "service-settings.json";
    std::ofstream(settings) << json{{"consumerKey", kConsumerKey}, {"consumerSecret", kConsumerSecret}}.dump();
    // Port 0 lets the system pick a free one, so services running side by side do not collide; the
    // number is read from the output below.
    m_process = std::make_unique<ChildProcess>(std::vector<std::string>{KV_E2E_SERVICE, "--port", "0", "--db",
                                                                        (dir / "service.sqlite").string(), "--seed",
                                                                        "--dev", "--settings", settings.string()},
                                               dir / "service.err");
    const std::regex listening(R"(listening on (http://127\.0\.0\.1:(\d+)/api/))");
    const std::regex adminPage(R"(admin page: http://\S+/dev/\?key=([0-9a-f]+))");
    while (auto line = m_process->readLine(10000)) {
        m_startOutput += *line + "\n";
        std::smatch m;
        if (std::regex_search(*line, m, listening)) {
            m_apiUrl = m[1];
            m_port = std::stoi(m[2]);
        } else if (std::regex_search(*line, m, adminPage)) {
            m_adminKey = m[1];
            break; // printed after where it listens
        }
    }
}

// The pattern needs a capture group, which is what is returned. Lines that do not match are
// consumed, so waits must follow the order of printing.
std::string DevService::awaitDevLine(const std::string& pattern, int timeoutMs)
{
    const std::regex re(pattern);
    while (auto line = m_process->readLine(timeoutMs)) {
        std::smatch m;
        if (std::regex_search(*line, m, re))
            return m[1];
    }
    return "";
}

DrivenClient::DrivenClient(const fs::path& dir, const std::string& apiUrl, const std::string& pushUrl)
{
    // Makes dir itself too, where the settings and client.err are written.
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "temp");
    const fs::path settings = dir / "client-settings.json";
    json config{{"apiUrl", apiUrl},
                {"consumerKey", kConsumerKey},
                {"consumerSecret", kConsumerSecret},
                {"analyticsTrackingId", "UA-E2E"},
                {"pushAppId", "e2e"},
                {"pushSenderId", "e2e"}};
    if (!pushUrl.empty())
        config["pushUrl"] = pushUrl;
    std::ofstream(settings) << config.dump();
    std::vector<std::string> argv{
        KV_E2E_CLIENT,           "--drive",    "--settings",           settings.string(), "--data-dir",
        (dir / "data").string(), "--temp-dir", (dir / "temp").string()};
    // Goes in at index 1, as index 0 is the program.
    if (!inWindow())
        argv.insert(argv.begin() + 1, "--headless");
    m_process = std::make_unique<ChildProcess>(argv, dir / "client.err");
}

// Each command must get exactly one reply line, or later replies would be matched to the wrong
// command. A missing or refused reply is recorded as a failure without stopping the test.
json DrivenClient::send(const json& command)
{
    m_process->writeLine(command.dump());
    const auto line = m_process->readLine(60000);
    if (!line) {
        ADD_FAILURE() << command.dump() << " -> no reply";
        return {{"ok", false}, {"error", "no reply"}};
    }
    // Parses without exceptions: bad JSON gives a value that is no object, and the check below
    // then stops before value(), which would throw on it.
    const json reply = json::parse(*line, nullptr, false);
    EXPECT_TRUE(reply.is_object() && reply.value("ok", false)) << command.dump() << " -> " << *line;
    return reply;
}

void DrivenClient::advance(double ms)
{
    send({{"cmd", "advance"}, {"ms", ms}});
}

void DrivenClient::tap(const std::string& id)
{
    send({{"cmd", "tap"}, {"id", id}});
    advance(400);
}

// Looks at the latest alert, for up to 50 steps of 100 ms. A wrong title is recorded, but the
// alert is still pressed and its message returned.
std::string DrivenClient::acceptAlert(const std::string& expectedTitle)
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

bool DrivenClient::waitForScene(const std::string& name, double withinMs)
{
    for (double t = 0; t < withinMs; t += 100) {
        if (scene() == name)
            return true;
        advance(100);
    }
    // Looks once more after the last step. With withinMs 250 the loop checks at 0, 100 and 200,
    // and this line at 300.
    return scene() == name;
}

// Returns right after the tap. The caller waits for the scene, which differs between student and
// teacher.
void DrivenClient::signIn(const std::string& phone, const std::string& password)
{
    ASSERT_TRUE(waitForScene("welcomePage", kSceneWithinMs));
    send({{"cmd", "type"}, {"id", "telNoText"}, {"text", phone}, {"clear", true}});
    send({{"cmd", "type"}, {"id", "sifreText"}, {"text", password}, {"clear", true}});
    send({{"cmd", "blur"}});
    send({{"cmd", "tap"}, {"id", "loginBtn"}});
}

ServiceCaller::ServiceCaller(int port, std::chrono::seconds readTimeout) : m_http("127.0.0.1", port), m_port(port)
{
    m_http.set_read_timeout(readTimeout);
}

// No connection gives null and an unreadable body a discarded value; the HTTP status is not looked
// at. get and upload do the same.
json ServiceCaller::post(const std::string& path, const httplib::Params& form)
{
    auto res = m_http.Post(("/api/" + path).c_str(), headers(), form);
    return res ? json::parse(res->body, nullptr, false) : json();
}

json ServiceCaller::get(const std::string& path)
{
    auto res = m_http.Get(("/api/" + path).c_str(), headers());
    return res ? json::parse(res->body, nullptr, false) : json();
}

json ServiceCaller::upload(const std::string& path, const httplib::MultipartFormDataItems& items)
{
    auto res = m_http.Post(("/api/" + path).c_str(), headers(), items);
    return res ? json::parse(res->body, nullptr, false) : json();
}

void ServiceCaller::signIn(const std::string& phone, const std::string& password)
{
    const auto hand = post("token", {{"device", R"({"uuid":"e2e-second-device","platform":"Linux"})"}});
    // Set before the login is posted, because headers() adds it to every request from here on.
    m_token = hand.value("Authorization", "");
    ASSERT_FALSE(m_token.empty()) << hand.dump();
    m_loginReply = post("user/login", {{"mobilePhone", phone}, {"password", password}});
    ASSERT_EQ(m_loginReply.value("status", 0), 1) << m_loginReply.dump();
}

std::string ServiceCaller::fetchFile(const std::string& url)
{
    // The url must contain "/files/", as substr throws otherwise. Only the part from there on is
    // requested, from this caller's own host.
    const auto at = url.find("/files/");
    auto res = m_http.Get(url.substr(at).c_str());
    return res && res->status == 200 ? res->body : std::string();
}

std::string ServiceCaller::devPage(const std::string& key)
{
    auto res = m_http.Get("/dev/?key=" + key);
    return res ? res->body : "";
}

void ServiceCaller::setStatus(const std::string& key, const std::string& questionID, const std::string& status)
{
    // As the page's own form sends it from a browser: with the service's Origin and the page's key.
    auto res = m_http.Post("/dev/question/status", {{"Origin", "http://127.0.0.1:" + std::to_string(m_port)}},
                           "key=" + key + "&questionID=" + questionID + "&status=" + status,
                           "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 303);
}

httplib::Headers ServiceCaller::headers() const
{
    httplib::Headers h{{"CONSUMERKEY", kConsumerKey}, {"CONSUMERSECRET", kConsumerSecret}};
    if (!m_token.empty())
        h.emplace("Auth", m_token);
    return h;
}

// A skip or failed assertion here keeps the test body from running, but TearDown still runs and
// copes with members that were never set.
void EndToEndTest::SetUp()
{
    if (!executablesPresent())
        GTEST_SKIP() << "kovalen or kovalen-service is not built";

    // Named after the test suite, so that a folder left by a crashed run says whose it was.
    m_folder.emplace(std::string("kovalen-e2e-") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name());
    m_root = m_folder->path();
    m_service = std::make_unique<DevService>(m_root);
    ASSERT_NE(m_service->port(), 0) << "the service did not start:\n" << m_service->startOutput();
    setUpWithService();
}

void EndToEndTest::TearDown()
{
    // The service goes first, as its database lies in the folder. A fixture that keeps a client
    // must release it before calling this.
    m_service.reset();
    m_folder.reset();
}

// The name becomes the client's folder, so using one twice in a test gives the second client the
// first one's data.
std::unique_ptr<DrivenClient> EndToEndTest::client(const std::string& name)
{
    return std::make_unique<DrivenClient>(m_root / name, m_service->apiUrl());
}

std::unique_ptr<DrivenClient> EndToEndTest::clientWithPushes(const std::string& name)
{
    return std::make_unique<DrivenClient>(m_root / name, m_service->apiUrl(), m_service->pushUrl());
}

} // namespace kv::e2e
