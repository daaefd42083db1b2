#pragma once
// One window per user: the first window listens on a local socket; a later start hands its launch link
// (or nothing, which only raises the window) to it and ends. The socket lives in $XDG_RUNTIME_DIR
// (private to the user), else in /tmp under the user's id. Headless and driven runs never take part:
// tests start many of them side by side.

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLocalServer;

namespace kv {

[[nodiscard]] QString instanceSocketPath();

// Gives the link to a running window; true when one took it (the caller then exits). Quick: it gives up
// at once when no window listens.
bool handToRunningWindowSocket(const std::optional<std::string>& link);

class InstanceListener {
public:
    // Listens for later starts; each one's link ("" when it had none) goes to onLink on the event thread.
    explicit InstanceListener(std::function<void(const std::string& link)> onLink);
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;
    [[nodiscard]] bool isListening() const;

private:
    std::unique_ptr<QLocalServer> m_server;
    std::function<void(const std::string&)> m_onLink;
};

} // namespace kv
