#pragma once
// What the end-to-end programs share: the built executables, a child process on pipes, the development
// service on a free loopback port, a client spoken to over the driver protocol, a second device speaking
// to the service directly, and the fixture every program builds on.

#include "tests/support/driverCalls.h"
#include "tests/support/temporaryFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kv::e2e {

// The service is started with these and every client, and any direct caller, must send them.
inline constexpr const char* kConsumerKey = "e2e-consumer-key";
inline constexpr const char* kConsumerSecret = "e2e-consumer-secret";

// How long a scene change may take here, in virtual time.
inline constexpr double kSceneWithinMs = 3000;

// Where the service listens: 127.0.0.1, or KV_E2E_SERVICE_HOST behind scripts/slow-link (where the
// service runs in the namespace KV_E2E_SERVICE_NETNS and the test on the link's client side).
[[nodiscard]] std::string serviceHost();

// Which backend the driven clients run on: the headless one, or the real Qt window ("window"), chosen by
// KV_E2E_BACKEND. Every program runs on both (ctest labels e2e-headless and e2e-window).
[[nodiscard]] bool inWindow();
// In the window, skips the rest of the test for a fault of the window that is known and being mended,
// named in the reason; on the headless backend it does nothing. Used where the window goes red on it.
#define KV_SKIP_IN_WINDOW(fault)                                                                                       \
    do {                                                                                                               \
        if (::kv::e2e::inWindow())                                                                                     \
            GTEST_SKIP() << "in the window: " << (fault);                                                              \
    } while (false)

// Whether kovalen and kovalen-service are built; the tests skip themselves when not.
[[nodiscard]] bool executablesPresent();
// The built kovalen, for tests that start it with options of their own.
[[nodiscard]] std::string clientExecutable();
// What a shell command prints, for the helpers the machine has (ImageMagick's convert and identify,
// sqlite3) as independent readers and writers of what the programs store.
std::string shellOutput(const std::string& command);

// A child process with standard input and output on pipes; standard error goes to a file. Destroying it
// closes its input and stops it with SIGTERM.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& errFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of standard output, or nothing when none came within timeoutMs.
    [[nodiscard]] std::optional<std::string> readLine(int timeoutMs);
    // Throws when the child no longer reads.
    void writeLine(const std::string& line);
    [[nodiscard]] pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
};

// kovalen-service --seed --dev on a free loopback port, with its settings, database and error output in
// dir. The console is read only when asked, so dev lines printed meanwhile wait in the pipe.
class DevService {
public:
    explicit DevService(const std::filesystem::path& dir);

    // Empty, and port 0, when the service did not say where it listens.
    [[nodiscard]] const std::string& apiUrl() const { return m_apiUrl; }
    [[nodiscard]] int port() const { return m_port; }
    // The development push channel of this service.
    [[nodiscard]] std::string pushUrl() const
    {
        return "http://" + serviceHost() + ":" + std::to_string(m_port) + "/dev/push";
    }
    // The key of the admin page, from the link the service printed at start.
    [[nodiscard]] const std::string& adminKey() const { return m_adminKey; }
    // The console lines read while starting, for the failure message when it did not start.
    [[nodiscard]] const std::string& startOutput() const { return m_startOutput; }

    // The first later console line matching the pattern; its first group, or empty after timeoutMs of quiet.
    [[nodiscard]] std::string awaitDevLine(const std::string& pattern, int timeoutMs = 10000);

private:
    std::unique_ptr<ChildProcess> m_process;
    std::string m_apiUrl;
    int m_port = 0;
    std::string m_adminKey;
    std::string m_startOutput;
};

// kovalen --drive (with --headless unless inWindow()) against apiUrl, with its settings, data and temporary directories in dir.
// Every command is expected to succeed; a failed or missing reply is a test failure.
class DrivenClient : public test::DriverCalls {
public:
    // pushUrl: the service's development push channel, for a client that receives pushes; "" for none.
    DrivenClient(const std::filesystem::path& dir, const std::string& apiUrl, const std::string& pushUrl = "");

    nlohmann::json send(const nlohmann::json& command);
    nlohmann::json command(const nlohmann::json& c) override { return send(c); }
    void advance(double ms);
    // Taps and lets the 400 ms of transition run.
    void tap(const std::string& id);
    // Waits (in virtual time, each step awaiting the service) for an alert, checks its title and presses its
    // only button; returns its message.
    std::string acceptAlert(const std::string& expectedTitle);

    // Whether the scene is shown within withinMs of virtual time, looking every 100 ms.
    [[nodiscard]] bool waitForScene(const std::string& name, double withinMs = 5000);
    [[nodiscard]] bool visible(const std::string& id) { return isShown(id); }
    // Waits for the welcome screen, types the phone and the password into the login panel (over what the
    // fields hold) and taps "GİRİŞ YAP"; the caller waits for where that leads.
    void signIn(const std::string& phone, const std::string& password);

private:
    std::unique_ptr<ChildProcess> m_process;
};

// Another device speaking to the service's API directly, with the consumer pair and, once signed in, a
// token of its own: what a second phone of the account, or the admin, gets from the service.
class ServiceCaller {
public:
    explicit ServiceCaller(int port, std::chrono::seconds readTimeout = std::chrono::seconds(10));

    // The reply's JSON under /api/; null when no answer came.
    nlohmann::json post(const std::string& path, const httplib::Params& form);
    nlohmann::json get(const std::string& path);
    nlohmann::json upload(const std::string& path, const httplib::MultipartFormDataItems& items);
    // A token for this device, then the login; a fatal failure of the test when either is refused.
    void signIn(const std::string& phone, const std::string& password);
    // What the login answered: the account's record as the service holds it ("userData").
    [[nodiscard]] const nlohmann::json& loginReply() const { return m_loginReply; }
    // A stored file by the address the service gave for it; empty unless it was served.
    [[nodiscard]] std::string fetchFile(const std::string& url);

    // The development admin page, and its form that moves a question to another status; both need the
    // page's key (DevService::adminKey).
    [[nodiscard]] std::string devPage(const std::string& key);
    void setStatus(const std::string& key, const std::string& questionID, const std::string& status);

private:
    [[nodiscard]] httplib::Headers headers() const;

    httplib::Client m_http;
    int m_port;
    std::string m_token;
    nlohmann::json m_loginReply;
};

// The fixture of every end-to-end program: a development service of its own for each test, in a private
// folder that goes with the test, so that what one test changes (a password, a credit) no other sees.
// Skips the test when the executables are not built, fails it when the service does not start.
class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Stops the service and removes the folder; a fixture whose clients must stop first resets them and
    // then calls this.
    void TearDown() override;
    // What a fixture adds once the service runs (a photo, a signed-in client); not called when the test
    // was skipped or the service did not start.
    virtual void setUpWithService() {}

    // A driven client in its own folder below the test's.
    [[nodiscard]] std::unique_ptr<DrivenClient> client(const std::string& name);
    // The same, also listening on the service's development push channel.
    [[nodiscard]] std::unique_ptr<DrivenClient> clientWithPushes(const std::string& name);

    std::filesystem::path m_root;
    std::unique_ptr<DevService> m_service;

private:
    std::optional<test::TemporaryFolder> m_folder;
};

} // namespace kv::e2e
