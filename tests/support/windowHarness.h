#pragma once
// The real application in the real Qt window, in-process, against a ScriptedService: what a person sees
// and clicks. Input goes in as synthetic Qt events (QTest), so the window's own event handling, the
// native line edits and the message boxes are the ones under test.
//
//     kv::test::WindowHarness app;          // a student signed in by the handshake
//     app.start();
//     ASSERT_TRUE(app.waitForScene("homePage"));
//     app.click("menuBtn");
//     QTest::keyClicks(app.focusWidget(), "abc");
//
// Time is real: every wait runs the Qt event loop until its condition holds or a generous limit passes
// (a loaded machine is slow, never wrong). Each harness has private data and temporary directories.

#include "app/settings.h"
#include "tests/support/harnessSetUp.h"
#include "tests/support/scriptedService.h"

#include <nlohmann/json.hpp>

#include <QPoint>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;
class QMessageBox;
class QDialog;
class QFileDialog;
class QString;

namespace kv {
class DisplayObject;
class NativeField;
class QtBackend;
class QtWindow;
struct Platform;
} // namespace kv

namespace kv::test {

struct WindowHarnessOptions {
    nlohmann::json handshake = loggedInAs("3");
    int screenWidth = 720, screenHeight = 1280;
    std::optional<std::string> launchUrl;
    // Where the window keeps its place between starts; none kept when empty.
    std::filesystem::path stateDir;
};

class WindowHarness {
public:
    explicit WindowHarness(WindowHarnessOptions options = {});
    ~WindowHarness();
    WindowHarness(const WindowHarness&) = delete;
    WindowHarness& operator=(const WindowHarness&) = delete;

    [[nodiscard]] ScriptedService& service() { return m_service; }
    [[nodiscard]] const std::filesystem::path& dataDir() const { return m_folders.data; }
    [[nodiscard]] std::vector<RecordedRequest> requests(const std::string& path = "") const
    {
        return m_service.requests(path);
    }

    void start();
    [[nodiscard]] QtWindow& window();
    [[nodiscard]] Platform& platform();

    // Runs the event loop until cond() holds; false when limitMs passed first.
    bool waitFor(const std::function<bool()>& cond, int limitMs = 10000);
    // The scene is current and no transition runs.
    bool waitForScene(const std::string& name, int limitMs = 10000);
    // Nothing moves and nothing is on its way: no tween runs (a panel's slide, a fade), no transition,
    // no request waits for its answer, nothing is posted. What a test waits for before it clicks what a
    // slide brings in, or before it checks that nothing more came of a key.
    bool waitForStill(int limitMs = 10000);
    // Lets queued events run (a click's consequences) without waiting for anything in particular.
    void settle();

    [[nodiscard]] DisplayObject* find(const std::string& id) const;
    // Window coordinates of the centre of the object's bounds.
    [[nodiscard]] QPoint centreOf(const DisplayObject& object) const;
    // A left click at the object's centre (press, release), then settle().
    void click(const std::string& id);
    void clickAt(QPoint windowPos);

    // The line edit or text edit standing for a native field (by the field's id).
    [[nodiscard]] QWidget* fieldWidget(const std::string& id) const;
    [[nodiscard]] NativeField* field(const std::string& id) const;
    // Where typed keys go now: the application's focus widget (the window itself when no field has it).
    [[nodiscard]] QWidget* focusWidget() const;
    // With KV_SCREENSHOT_DIR set, saves what the window shows (and an open dialog beside it) as <name>.png
    // there, for looking at by eye; does nothing otherwise.
    void screenshot(const std::string& name);
    // The top open message box or dialog of the app, or nullptr.
    [[nodiscard]] QDialog* openDialog() const;
    // The button with this label on the open alert dialog, or nullptr.
    [[nodiscard]] QWidget* alertButton(const QString& label) const;
    // The file chooser once it is open (waited for), or nullptr when none opened.
    QFileDialog* waitForFileChooser();

private:
    WindowHarnessOptions m_options;
    ScriptedService m_service;
    HarnessFolders m_folders;
    Settings m_settings;
    std::unique_ptr<QtBackend> m_backend;
};

} // namespace kv::test
