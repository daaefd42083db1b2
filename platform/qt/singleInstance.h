#pragma once
// One window per user: the first window listens on a local socket; a later start hands its launch link
// (or nothing, which only raises the window) to it and ends. The socket lives in $XDG_RUNTIME_DIR only
// when that folder is verified private to the user (without one, every start opens its own window);
// each side checks the other's user (SO_PEERCRED): a link is never handed to another user's listener. Headless and driven runs never take part: tests start many of
// them side by side. Plain POSIX sockets under a QSocketNotifier: Qt's local sockets would bring Qt
// Network into every start.

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QSocketNotifier;

namespace kv {

// Empty when there is no private folder for it.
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
    [[nodiscard]] bool isListening() const { return m_fd >= 0; }

private:
    struct Peer;
    void accept();
    void read(int fd);
    void drop(int fd);

    int m_fd = -1;
    std::string m_path;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::map<int, std::unique_ptr<Peer>> m_peers;
    std::function<void(const std::string&)> m_onLink;
};

} // namespace kv
