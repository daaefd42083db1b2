#pragma once
// The two backends behind one small interface, so main() picks one at start and nothing else knows which.
// Nothing here includes Qt.

#include "platform/platform.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kv {

struct BackendOptions {
    int argc = 0;
    char** argv = nullptr;
    std::string resourceDir;                    // generated asset set (fonts/, images/, ...)
    std::string documentsDir;                   // --data-dir
    std::string temporaryDir;                   // --temp-dir
    std::string cacheDir;                       // what can be made again (the start picture); "" keeps none
    std::string stateDir;                       // what the window keeps of itself (its place); "" keeps none
    std::string platformName;                   // --platform; "" means the real one ("Linux" on the desktop build)
    int screenWidth = 720, screenHeight = 1280; // --screen (device pixels)
    std::optional<std::string> launchUrl;       // positional kovalen:// URL
    bool drive = false;                         // take driver commands on standard input
    std::string caCertificate;                  // extra trusted CA file from the settings; "" for none
    bool verbose = false;                       // the console echoes routine lines too (each request, each screen)
    bool singleInstance = false;                // window only: later starts hand their link to this one
    bool inspect = false;                       // window only: the inspector over it from the start
};

class Backend {
public:
    virtual ~Backend() = default;
    [[nodiscard]] virtual Platform& platform() = 0;
    // Installs the platform, calls startApp, then runs the event loop (the driver loop when driving)
    // until the end; returns the process exit code.
    virtual int run(const std::function<void()>& startApp) = 0;
};

std::unique_ptr<Backend> makeQtBackend(const BackendOptions& options); // platform/qt
// The driver's run (virtual time, simulated devices) shown and acted on in the real window.
std::unique_ptr<Backend> makeDrivenWindowBackend(const BackendOptions& options); // platform/qt
// Gives the link (or nothing) to a window already open for this user; true when one took it.
bool handToRunningWindow(const std::optional<std::string>& link);            // platform/qt
std::unique_ptr<Backend> makeHeadlessBackend(const BackendOptions& options); // platform/headless

} // namespace kv
