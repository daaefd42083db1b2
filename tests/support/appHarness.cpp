/*
 * Runs the application inside the test process and steers it through the backend that start()
 * creates. The constructor only prepares folders, settings and the scripted handshake, so a test
 * can still change settings or answers before start(). After that, tap(), type(), advance() and
 * state() go through driver(), while openScreen() and openOverlay() call the screen manager
 * directly and then advance the time. Service, folders, settings and gathered console lines belong
 * to the harness and outlive a restart().
 */
#include "tests/support/appHarness.h"

#include "app/application.h"
#include "platform/headless/headlessBackend.h"
#include "platform/navigation/screenManager.h"
#include "platform/platform.h"
#include "program/registerScreens.h"
#include "ui/appScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace kv::test {

namespace {

// A reply without "ok" counts as refused too. ADD_FAILURE marks the test as failed but does not
// stop it, so the caller still gets the reply.
nlohmann::json checked(const nlohmann::json& command, nlohmann::json reply)
{
    if (!reply.value("ok", false))
        ADD_FAILURE() << "driver refused " << command.dump() << ": " << reply.dump();
    return reply;
}

} // namespace

AppHarness::AppHarness(HarnessOptions options) : m_options(std::move(options)), m_folders("kovalen-test")
{
    m_settings = harnessSettings(m_service.apiUrl());
    if (!m_options.handshake.is_null())
        m_service.answer("token", m_options.handshake);
}

AppHarness::~AppHarness()
{
    // The backend goes first, while the service and folders it was started with still exist.
    m_backend.reset();
}

void AppHarness::start()
{
    if (m_options.editSettings) {
        m_options.editSettings(m_settings);
        // Cleared after use, so that a restart() does not apply the same edit a second time to the
        // kept m_settings.
        m_options.editSettings = nullptr;
    }
    BackendOptions b;
    b.resourceDir = KV_TEST_ASSET_DIR;
    b.documentsDir = m_folders.data.string();
    b.temporaryDir = m_folders.temp.string();
    b.platformName = m_options.platformName;
    b.screenWidth = m_options.screenWidth;
    b.screenHeight = m_options.screenHeight;
    b.launchUrl = m_options.launchUrl;
    b.drive = false;
    m_backend = std::make_unique<HeadlessBackend>(b, m_options.surface);
    const Settings settings = m_settings;
    const auto extra = m_options.registerExtra;
    m_backend->run([settings, extra] {
        auto& screens = *kv::platform().screens;
        registerAppScreens(screens);
        registerScreens(screens);
        if (extra)
            extra(screens);
        startApplication(settings);
    });
}

// Collects the old run's console lines first, since nothing can be asked of its backend once that
// is gone.
void AppHarness::restart()
{
    (void)consoleLines();
    // Without this reset, the assignment in start() would build the new backend while the old one
    // was still alive.
    m_backend.reset();
    start();
}

nlohmann::json AppHarness::driver(const nlohmann::json& command)
{
    return m_backend->driver().execute(command);
}

nlohmann::json AppHarness::advance(double ms)
{
    const nlohmann::json c = {{"cmd", "advance"}, {"ms", ms}};
    return checked(c, driver(c));
}

nlohmann::json AppHarness::tap(const std::string& id)
{
    const nlohmann::json c = {{"cmd", "tap"}, {"id", id}};
    return checked(c, driver(c));
}

nlohmann::json AppHarness::type(const std::string& id, const std::string& text)
{
    const nlohmann::json c = {{"cmd", "type"}, {"id", id}, {"text", text}};
    return checked(c, driver(c));
}

nlohmann::json AppHarness::state()
{
    const nlohmann::json c = {{"cmd", "state"}};
    return checked(c, driver(c));
}

std::vector<std::string> AppHarness::consoleLines()
{
    if (m_backend) {
        const auto reply = driver({{"cmd", "console"}});
        if (reply.contains("lines") && reply["lines"].is_array()) {
            for (const auto& l : reply["lines"])
                m_console.push_back(l.is_string() ? l.get<std::string>() : l.dump());
        }
    }
    return m_console;
}

std::vector<std::string> AppHarness::consoleLinesAbout(const std::vector<std::string>& words, std::size_t from)
{
    const auto lines = consoleLines();
    std::vector<std::string> about;
    // The index counts from the first line gathered, across restarts: the size of consoleLines()
    // taken before an action selects what came after it.
    for (std::size_t i = from; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!line.starts_with("HTTP ") &&
            std::any_of(words.begin(), words.end(), [&](const auto& w) { return line.find(w) != std::string::npos; }))
            about.push_back(line);
    }
    return about;
}

bool AppHarness::waitForScene(const std::string& name, double ms)
{
    const auto arrived = [&] { return scene() == name && !platform().screens->isTransitioning(); };
    // Checks before each step and once more after the last. With ms = 40 the steps start at 0,
    // 16.7 and 33.3, so up to 50 ms pass before the final check.
    for (double waited = 0; waited <= ms; waited += 1000.0 / 60) {
        if (arrived())
            return true;
        advance(1000.0 / 60);
    }
    return arrived();
}

void AppHarness::tapAndSettle(const std::string& id)
{
    tap(id);
    advance(400);
}

std::vector<std::string> AppHarness::analyticsScreens()
{
    return driver({{"cmd", "analytics"}}).value("screens", std::vector<std::string>{});
}

bool AppHarness::openScreen(const std::string& name, const nlohmann::json& params)
{
    platform().screens->gotoScreen(name, {Effect::None, 0, params});
    return waitForScene(name);
}

void AppHarness::openOverlay(const std::string& name, const nlohmann::json& params)
{
    platform().screens->showOverlay(name, {Effect::None, 0, params});
    advance(0);
}

Platform& AppHarness::platform()
{
    return m_backend->platform();
}

} // namespace kv::test
