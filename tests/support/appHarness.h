#pragma once
// The real application in-process on the headless backend, against a ScriptedService, for behaviour
// tests:
//
//     kv::test::AppHarness app;                 // scripted handshake: a student, signed in
//     app.service().answer("user/login", {...});
//     app.start();                             // start-up, then time moves only through advance()
//     app.advance(500);                        // the splash screen has routed
//     app.tap("loginBtn");
//     EXPECT_EQ(app.requests("user/login").size(), 1u);
//
// Each harness has its own temporary data and temporary directories (removed at the end) and settings
// pointing at its service. Only one harness may be alive at a time. With options.surface it drives the
// app in the real window instead, with the same commands.

#include "app/settings.h"
#include "platform/headless/headlessSession.h"
#include "tests/support/driverCalls.h"
#include "tests/support/harnessSetUp.h"
#include "tests/support/scriptedService.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {
class HeadlessBackend;
class ScreenManager;
struct Platform;
} // namespace kv

namespace kv::test {

struct HarnessOptions {
    std::string platformName = "Linux";
    int screenWidth = 720, screenHeight = 1280;
    std::optional<std::string> launchUrl;
    // The handshake answer scripted before start(); null leaves "token" unscripted.
    nlohmann::json handshake = loggedInAs("3");
    // Edit the settings before start (for example an apiUrl that starts with "http://dev").
    std::function<void(Settings&)> editSettings;
    // Registers screens of the test itself (after every screen of the app).
    std::function<void(ScreenManager&)> registerExtra;
    // Where the driver's input goes: the stage (none given), or the real window (kv::makeWindowSurface of
    // platform/qt/drivenWindow.h, with kv_window_support), where it is real input through Qt.
    HeadlessSession::SurfaceFactory surface;
};

class AppHarness : public DriverCalls {
public:
    explicit AppHarness(HarnessOptions options = {});
    ~AppHarness() override;
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    [[nodiscard]] ScriptedService& service() { return m_service; }
    [[nodiscard]] const std::filesystem::path& dataDir() const { return m_folders.data; }
    [[nodiscard]] const std::filesystem::path& tempDir() const { return m_folders.temp; }
    [[nodiscard]] Settings& settings() { return m_settings; }

    // Builds the backend and runs start-up (registers every screen, startApplication).
    void start();
    // Ends this run (the backend is destroyed) and starts a new process-like run on the same data and
    // temporary directories, as a second launch of the app would.
    void restart();

    // One driver command; the reply as is.
    nlohmann::json driver(const nlohmann::json& command);
    nlohmann::json command(const nlohmann::json& c) override { return driver(c); }
    // Conveniences; each fails the current test (ADD_FAILURE) when the driver answers ok:false.
    nlohmann::json advance(double ms);
    nlohmann::json tap(const std::string& id);
    nlohmann::json type(const std::string& id, const std::string& text);
    nlohmann::json state();
    // Taps, then lets 400 ms pass (fades and slides end).
    void tapAndSettle(const std::string& id);
    [[nodiscard]] std::vector<std::string> consoleLines(); // every console line of this run so far
    // The app's own lines from line `from` on that name one of the words; the network stack's trace of
    // every request ("HTTP GET /api/... -> ...") is left out.
    [[nodiscard]] std::vector<std::string> consoleLinesAbout(const std::vector<std::string>& words,
                                                             std::size_t from = 0);
    // Screen names logged to the analytics since the last call.
    [[nodiscard]] std::vector<std::string> analyticsScreens();

    // Goes straight to a screen with these parameters, without a transition, and waits until it is shown:
    // for tests of one screen that need not walk there. Returns whether it got there.
    bool openScreen(const std::string& name, const nlohmann::json& params = nlohmann::json::object());
    // Shows an overlay over the current screen with these parameters and lets its entrance run.
    void openOverlay(const std::string& name, const nlohmann::json& params = nlohmann::json::object());
    // Advances in frame steps until scene() is name and its transition has ended, or ms have passed;
    // returns whether it got there.
    bool waitForScene(const std::string& name, double ms = 2000);

    [[nodiscard]] std::vector<RecordedRequest> requests(const std::string& path = "") const
    {
        return m_service.requests(path);
    }

    [[nodiscard]] Platform& platform();

private:
    HarnessOptions m_options;
    ScriptedService m_service;
    HarnessFolders m_folders;
    Settings m_settings;
    std::unique_ptr<HeadlessBackend> m_backend;
    std::vector<std::string> m_console;
};

} // namespace kv::test
