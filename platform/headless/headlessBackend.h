#pragma once
// The headless backend: the whole platform on virtual time with simulated device services, and the
// automation driver that moves time and acts on the scene. Usable in-process by tests:
//
//     kv::HeadlessBackend backend(options);          // options.drive == false
//     backend.run([] { startTheApp(); });            // returns once start-up waits for time or network
//     backend.driver().execute({{"cmd", "tap"}, {"id", "loginBtn"}});
//
// Destroying the backend uninstalls the platform and frees everything it made. Backends may be made one
// after another in one process; the Qt application object they need is created once and kept.
// Nothing here includes Qt.

#include "platform/backend.h"
#include "platform/headless/driver.h"
#include "platform/headless/headlessSession.h"

#include <functional>
#include <memory>

namespace kv {

class HeadlessBackend : public Backend {
public:
    // makeSurface shows the run somewhere other than on the stage alone (the real window:
    // platform/qt/drivenWindow.h).
    explicit HeadlessBackend(const BackendOptions& options, const HeadlessSession::SurfaceFactory& makeSurface = {});
    ~HeadlessBackend() override;
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    [[nodiscard]] Platform& platform() override;

    // Installs the platform, calls startApp and runs start-up up to the point where it waits for time
    // or the network. With options.drive it then serves driver commands on standard input until end of
    // input or quit; otherwise it returns 0 at once.
    int run(const std::function<void()>& startApp) override;

    [[nodiscard]] Driver& driver();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace kv
