// The window backends as the executable reaches them: through the kv_window module, opened only by a
// start that shows the window (windowModule.h). A headless start never opens it, so it never maps Qt
// Widgets.

#include "platform/backend.h"
#include "platform/qt/runtimeModule.h"
#include "platform/qt/singleInstance.h"
#include "platform/qt/windowModule.h"

#include <iostream>

namespace kv {

namespace {

std::unique_ptr<Backend> openWindowBackend(const BackendOptions& options, bool driven)
{
    auto create = reinterpret_cast<KvCreateWindowBackend>(
        moduleFunction(QStringLiteral(KV_WINDOW_MODULE_DIR), QStringLiteral("kv_window"), KV_WINDOW_FACTORY));
    if (!create) {
        std::cerr << "kovalen: the window module (libkv_window.so) is not installed\n";
        return nullptr;
    }
    return std::unique_ptr<Backend>(create(&options, driven));
}

} // namespace

std::unique_ptr<Backend> makeQtBackend(const BackendOptions& options)
{
    return openWindowBackend(options, false);
}

std::unique_ptr<Backend> makeDrivenWindowBackend(const BackendOptions& options)
{
    return openWindowBackend(options, true);
}

bool handToRunningWindow(const std::optional<std::string>& link)
{
    return handToRunningWindowSocket(link);
}

} // namespace kv
