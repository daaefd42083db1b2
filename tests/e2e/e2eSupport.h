#pragma once
// What the end-to-end programs share: the built executables, a child process on pipes, the development
// service on a free loopback port and a client spoken to over the driver protocol.

#include "tests/support/driverCalls.h"

#include <nlohmann/json.hpp>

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

// Whether kovalen and kovalen-service are built; the tests skip themselves when not.
[[nodiscard]] bool executablesPresent();
// The built kovalen, for tests that start it with options of their own.
[[nodiscard]] std::string clientExecutable();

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
    [[nodiscard]] std::string pushUrl() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/dev/push"; }
    // The console lines read while starting, for the failure message when it did not start.
    [[nodiscard]] const std::string& startOutput() const { return m_startOutput; }

    // The first later console line matching the pattern; its first group, or empty after timeoutMs of quiet.
    [[nodiscard]] std::string awaitDevLine(const std::string& pattern, int timeoutMs = 10000);

private:
    std::unique_ptr<ChildProcess> m_process;
    std::string m_apiUrl;
    int m_port = 0;
    std::string m_startOutput;
};

// kovalen --headless --drive against apiUrl, with its settings, data and temporary directories in dir.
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
    // Waits for the welcome screen, types the phone and the password into the login panel and taps
    // "GİRİŞ YAP"; the caller waits for where that leads.
    void signIn(const std::string& phone, const std::string& password);

private:
    std::unique_ptr<ChildProcess> m_process;
};

} // namespace kv::e2e
