#pragma once
// The real device backend: a resizable window on Qt Widgets with the Qt device services.
// The kv_window module makes one for makeQtBackend() (platform/backend.h, windowLoader.cpp); tests make it
// directly to reach the window.

#include "platform/backend.h"

#include <memory>

namespace kv {

class QtWindow;
class QtFonts;
class QtTextMeasurer;
class InstanceListener;
class WindowPlacement;

// Makes the process's QApplication, once.
void ensureQtApplication(const BackendOptions& options);
// The app's window as a person gets it (title, icon, size, accessibility), with its natives installed
// into the platform: the real backend's, and the driven window's (drivenWindow.h).
[[nodiscard]] std::unique_ptr<QtWindow> openAppWindow(Platform& platform, std::shared_ptr<QtFonts> fonts,
                                                      const BackendOptions& options);

class QtBackend : public Backend {
public:
    explicit QtBackend(const BackendOptions& options);
    ~QtBackend() override;
    QtBackend(const QtBackend&) = delete;
    QtBackend& operator=(const QtBackend&) = delete;

    [[nodiscard]] Platform& platform() override { return m_platform; }
    int run(const std::function<void()>& startApp) override;

    // Installs the platform, shows the window and calls startApp; run() adds the event loop.
    void start(const std::function<void()>& startApp);
    [[nodiscard]] QtWindow& window() { return *m_window; }

private:
    BackendOptions m_options;
    Platform m_platform;
    std::shared_ptr<QtFonts> m_fonts;
    std::unique_ptr<QtTextMeasurer> m_measurer;
    std::unique_ptr<QtWindow> m_window;
    std::unique_ptr<WindowPlacement> m_placement; // watches m_window: goes before it
    std::unique_ptr<InstanceListener> m_instance;
};

} // namespace kv
