#include "platform/qt/singleInstance.h"

#include "platform/device/privateFolder.h"

#include <QByteArray>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kv {

namespace {

constexpr int kSendMs = 150;
constexpr std::size_t kMaxLinkBytes = 4096; // a link, not a file: anything longer is not one
constexpr char kNoLink[] = "-";

// The socket's address; false when the path does not fit one.
bool addressOf(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // Equal length is refused too, as the closing zero byte needs room.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The time limit applies to each wait for room, not to the whole message. A reader that has gone
// shows up as a failed send, as MSG_NOSIGNAL holds back the SIGPIPE that would end the process.
bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, kSendMs) <= 0)
            return false;
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool sameUser(int fd)
{
    // The kernel recorded these credentials when the peer connected; the peer does not send them
    // itself.
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

} // namespace

struct InstanceListener::Peer {
    std::unique_ptr<QSocketNotifier> notifier;
    std::string line;
};

QString instanceSocketPath()
{
    // The runtime folder the temporary folder uses, and only when it is the user's alone: in a shared
    // place (the old fallback in /tmp) another user could listen first and take the links.
    const std::string runtime = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    if (runtime.empty() || whyNotPrivate(runtime))
        return {};
    return QString::fromStdString(runtime + "/kovalen.socket");
}

bool handToRunningWindowSocket(const std::optional<std::string>& link)
{
    sockaddr_un address{};
    const std::string path = instanceSocketPath().toStdString();
    if (path.empty() || !addressOf(path, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A local connect is answered at once: refused (or no such file) when no window listens. A listener
    // of another user gets nothing; this start opens its own window.
    bool handed = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && sameUser(fd);
    if (handed) {
        std::string line = link ? *link : kNoLink;
        std::replace(line.begin(), line.end(), '\n', ' ');
        handed = writeAll(fd, line + "\n");
    }
    ::close(fd);
    return handed;
}

InstanceListener::InstanceListener(std::function<void(const std::string&)> onLink) : m_onLink(std::move(onLink))
{
    sockaddr_un address{};
    const std::string path = instanceSocketPath().toStdString();
    if (path.empty() || !addressOf(path, address))
        return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    auto bindTo = [&] { return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0; };
    bool bound = bindTo();
    if (!bound && errno == EADDRINUSE) {
        // A socket file left by a window that crashed: nobody answers on it (checked by the caller's
        // handToRunningWindow), so it can go.
        ::unlink(path.c_str());
        bound = bindTo();
    }
    if (!bound || ::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        if (bound)
            ::unlink(path.c_str());
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_path = path;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { accept(); });
}

InstanceListener::~InstanceListener()
{
    for (auto& [fd, peer] : m_peers)
        ::close(fd);
    m_notifier.reset();
    // Still -1 when the constructor gave up; the file at the path is then not this object's to
    // remove.
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
}

void InstanceListener::accept()
{
    // One wake-up may stand for several waiting connections, so they are taken until accept4 has
    // no more.
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        if (!sameUser(fd)) {
            ::close(fd);
            continue;
        }
        auto peer = std::make_unique<Peer>();
        peer->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(peer->notifier.get(), &QSocketNotifier::activated, peer->notifier.get(),
                         [this, fd] { read(fd); });
        m_peers.emplace(fd, std::move(peer));
    }
}

// Adds what has arrived to the peer's line, which may take several wake-ups to fill. A newline
// completes it; an early close, an error or too many bytes without a newline drop the peer with no
// callback.
void InstanceListener::read(int fd)
{
    const auto it = m_peers.find(fd);
    if (it == m_peers.end())
        return;
    std::string& line = it->second->line;
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // more to come
        if (n <= 0) {
            drop(fd); // gone before its line was whole
            return;
        }
        line.append(buffer, static_cast<std::size_t>(n));
        const auto end = line.find('\n');
        if (end != std::string::npos) {
            const std::string link =
                QByteArray::fromStdString(line.substr(0, std::min(end, kMaxLinkBytes))).trimmed().toStdString();
            // Frees the peer and the line with it, so the link was copied out first. The peer is
            // gone before the callback runs.
            drop(fd);
            if (m_onLink)
                m_onLink(link == kNoLink ? std::string() : link);
            return;
        }
        if (line.size() > kMaxLinkBytes) {
            drop(fd);
            return;
        }
    }
}

void InstanceListener::drop(int fd)
{
    const auto it = m_peers.find(fd);
    if (it == m_peers.end())
        return;
    // Called from the peer's own notifier: it goes once the event that called it is over.
    it->second->notifier->setEnabled(false);
    it->second->notifier.release()->deleteLater();
    // The entry goes before the descriptor is closed, because the system may give the same number
    // to the next connection and the map is keyed by it.
    m_peers.erase(it);
    ::close(fd);
}

} // namespace kv
