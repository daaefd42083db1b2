#include "guardedServer.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv {

namespace {
using Clock = std::chrono::steady_clock;

thread_local bool t_closeAfterRequest = false;
thread_local bool t_bodyStalled = false;
thread_local std::size_t t_bodyCap = std::numeric_limits<std::size_t>::max();

constexpr int kWriteTimeoutMs = 5000;
// A kept-alive client usually sends its next request right after the answer: a worker waits this long for
// it before giving the connection back to the gate, which saves two thread hops per request.
constexpr int kFollowUpMs = 2;
// A connection refused before its body was read is closed for writing and drained, for this long and up to
// the body limit, before it is closed: closing with unread bytes would reset it and the client would lose
// the answer.
constexpr std::chrono::milliseconds kLinger{2000};
// Passed as the request count of a connection that the gate only drains.
constexpr std::size_t kLingering = std::numeric_limits<std::size_t>::max();
// What a large body freed below glibc's mmap threshold stays in its arenas until they are trimmed (main
// sets the threshold): a worker that read a body this large trims them.
constexpr std::size_t kTrimAfterBodyBytes = 1024 * 1024;

int msUntil(Clock::time_point t)
{
    // The upper cap of 1,000,000 ms keeps the cast to int in range, and a time already past gives
    // 0, which makes poll and epoll_wait return at once instead of waiting forever on a negative
    // number.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return ms <= 0 ? 0 : static_cast<int>(std::min<long long>(ms, 1000 * 1000));
}

// Just past the blank line that ends a request's header, or npos while it has not arrived.
std::size_t headerEnd(const std::string& b)
{
    // The earlier of the two endings wins, since a later one may belong to the body or the next
    // request. "GET / HTTP/1.1\r\n\r\n" gives 14 + 4 = 18.
    std::size_t crlf = b.find("\r\n\r\n"), lf = b.find("\n\n");
    std::size_t end = std::string::npos;
    if (crlf != std::string::npos)
        end = crlf + 4;
    if (lf != std::string::npos)
        end = std::min(end, lf + 2);
    return end;
}

bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        // A hangup or an error counts as ready, so that the recv or send that follows reports it.
        return r > 0 && (p.revents & (events | POLLHUP | POLLERR));
    }
}

std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void closeSocket(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

void ipAndPort(const sockaddr_storage& addr, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
        ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        port = ntohs(a.sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
        ::inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        port = ntohs(a.sin6_port);
    }
    ip = text;
}

std::string peerAddress(int fd)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    std::string ip;
    int port = 0;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        ipAndPort(addr, ip, port);
    return ip;
}

// One request as httplib reads it: first the bytes the gate read already, then the socket. Everything
// past the header counts against the body limit, the body deadline and the minimum body rate.
class GuardedStream : public httplib::Stream {
public:
    GuardedStream(socket_t sock, std::string buffer, const ConnectionLimits& limits)
        : m_sock(sock), m_buffer(std::move(buffer)), m_headerBytes(headerEnd(m_buffer)), m_limits(limits),
          m_start(Clock::now()), m_deadline(m_start + limits.bodyDeadline), m_received(m_buffer.size())
    {
    }

    bool is_readable() const override { return m_pos < m_buffer.size() || waitFor(m_sock, POLLIN, msUntil(readBy())); }
    bool is_writable() const override { return waitFor(m_sock, POLLOUT, kWriteTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (m_pos == m_buffer.size() && !fill())
            return -1;
        std::size_t n = std::min(size, m_buffer.size() - m_pos);
        if (m_served + n > m_headerBytes + std::min(m_limits.maxBodyBytes, t_bodyCap)) {
            m_broken = true;
            return -1;
        }
        std::memcpy(ptr, m_buffer.data() + m_pos, n);
        m_pos += n;
        m_served += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = ::send(m_sock, ptr + done, size - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // The timeout applies to each stall, not to the whole answer, so a slow client
                // that keeps taking data is not cut off.
                if (!waitFor(m_sock, POLLOUT, kWriteTimeoutMs))
                    break;
            } else {
                break;
            }
        }
        // A partly sent answer leaves the client unable to tell where the next one begins, so the
        // connection must not be reused.
        if (done < size)
            m_broken = true;
        return done == 0 && size > 0 ? -1 : static_cast<ssize_t>(done);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getpeername(m_sock, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            ipAndPort(addr, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getsockname(m_sock, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            ipAndPort(addr, ip, port);
    }
    socket_t socket() const override { return m_sock; }

    [[nodiscard]] std::size_t received() const { return m_received; }
    // The bytes read past this request: the start of the next one on a kept-alive connection.
    [[nodiscard]] std::string leftover() const { return m_buffer.substr(m_pos); }
    // A body over its limit or its deadline, an ended or failed socket: the connection cannot go on.
    [[nodiscard]] bool broken() const { return m_broken; }
    // Broken because the body stopped coming in time, not because the socket ended.
    [[nodiscard]] bool stalled() const { return m_stalled; }

private:
    // When the next bytes must have arrived: within the body deadline, and after the grace not later than
    // the minimum rate allows for what came so far.
    [[nodiscard]] Clock::time_point readBy() const
    {
        if (m_limits.minBodyBytesPerSecond == 0)
            return m_deadline;
        std::size_t body = m_received > m_headerBytes ? m_received - m_headerBytes : 0;
        auto earned = std::chrono::milliseconds(body * 1000 / m_limits.minBodyBytesPerSecond);
        return std::min(m_deadline, m_start + m_limits.bodyGrace + earned);
    }

    bool fill()
    {
        m_buffer.clear();
        m_pos = 0;
        char chunk[16 * 1024];
        for (;;) {
            ssize_t n = ::recv(m_sock, chunk, sizeof chunk, 0);
            if (n > 0) {
                m_buffer.assign(chunk, static_cast<std::size_t>(n));
                m_received += static_cast<std::size_t>(n);
                return true;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (waitFor(m_sock, POLLIN, msUntil(readBy())))
                    continue;
                // Past the deadline or below the minimum rate: the sender is still there, and is told.
                m_stalled = true;
                t_bodyStalled = true;
            }
            m_broken = true;
            return false;
        }
    }

    socket_t m_sock;
    std::string m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_headerBytes;
    std::size_t m_served = 0;
    const ConnectionLimits& m_limits;
    Clock::time_point m_start;
    Clock::time_point m_deadline;
    std::size_t m_received; // from the socket, header included
    bool m_broken = false;
    bool m_stalled = false;
};
} // namespace

GuardedServer::GuardedServer(ConnectionLimits limits) : m_limits(limits)
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = m_wakeFd;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakeFd, &ev);
    m_workers = std::make_unique<httplib::ThreadPool>(m_limits.workers);
    // httplib's own queue only runs process_and_close_socket, which hands the connection to the gate at
    // once; so it runs on the accepting thread and no worker of httplib waits on a silent connection.
    struct Inline : httplib::TaskQueue {
        void enqueue(std::function<void()> fn) override { fn(); }
        void shutdown() override {}
    };
    new_task_queue = [] { return new Inline; };
    set_socket_options([this](socket_t sock) {
        httplib::default_socket_options(sock);
        m_listening = sock;
    });
    m_gate = std::thread([this] { gateLoop(); });
}

GuardedServer::~GuardedServer()
{
    // The gate thread has to be gone before its descriptors are closed.
    shutdownWorkers();
    ::close(m_epoll);
    ::close(m_wakeFd);
}

void GuardedServer::shutdownWorkers()
{
    {
        // The flag makes a second call, such as the one from the destructor, return without doing
        // anything.
        std::lock_guard guard(m_mutex);
        if (m_stopping)
            return;
        m_stopping = true;
    }
    std::uint64_t one = 1;
    (void)!::write(m_wakeFd, &one, sizeof one);
    // The gate goes first since it feeds the workers. A worker that still tries to hand a
    // connection back finds m_stopping set, and admit() closes the socket.
    if (m_gate.joinable())
        m_gate.join();
    m_workers->shutdown();
}

void GuardedServer::closeAfterThisRequest()
{
    t_closeAfterRequest = true;
}

bool GuardedServer::bodyOfThisRequestStalled()
{
    return t_bodyStalled;
}

void GuardedServer::limitBodyOfThisRequest(std::size_t bytes)
{
    t_bodyCap = bytes;
}

std::size_t GuardedServer::waitingConnections() const
{
    std::lock_guard guard(m_mutex);
    return m_waitingCount;
}

bool GuardedServer::bind_to_port(const std::string& host, int port, int socketFlags)
{
    bool bound = httplib::Server::bind_to_port(host, port, socketFlags);
    if (bound)
        widenBacklog();
    return bound;
}

int GuardedServer::bind_to_any_port(const std::string& host, int socketFlags)
{
    int port = httplib::Server::bind_to_any_port(host, socketFlags);
    if (port > 0)
        widenBacklog();
    return port;
}

void GuardedServer::widenBacklog()
{
    // listen() again on a listening socket only changes its backlog (the kernel caps it at somaxconn).
    if (m_listening != INVALID_SOCKET)
        ::listen(m_listening, m_limits.listenBacklog);
}

bool GuardedServer::process_and_close_socket(socket_t sock)
{
    // Returns while the socket is still open: from here on admit() and the gate are responsible
    // for closing it.
    admit(sock, {}, 0);
    return true;
}

void GuardedServer::admit(socket_t sock, std::string buffer, std::size_t served)
{
    {
        // The gate makes room among the waiting ones; only a gate that has fallen this far behind refuses.
        std::lock_guard guard(m_mutex);
        if (!m_stopping && m_incoming.size() < m_limits.maxWaiting) {
            m_incoming.emplace_back(sock, std::move(buffer), served);
            sock = INVALID_SOCKET;
        }
    }
    if (sock != INVALID_SOCKET) {
        closeSocket(sock);
        return;
    }
    std::uint64_t one = 1;
    (void)!::write(m_wakeFd, &one, sizeof one);
}

void GuardedServer::gateLoop()
{
    epoll_event events[64];
    for (;;) {
        std::deque<std::tuple<socket_t, std::string, std::size_t>> incoming;
        {
            std::lock_guard guard(m_mutex);
            if (m_stopping)
                break;
            incoming.swap(m_incoming);
        }
        for (auto& [sock, buffer, served] : incoming) {
            ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
            Waiting w;
            w.lingering = served == kLingering;
            w.started = !buffer.empty() && !w.lingering;
            w.since = Clock::now();
            w.deadline = w.since + (w.lingering ? kLinger
                                    : w.started ? m_limits.headerDeadline
                                                : m_limits.idleKeepAlive);
            w.buffer = std::move(buffer);
            w.served = served;
            w.source = peerAddress(sock);
            makeRoomFor(w.source);
            m_bySource[w.source].emplace(w.since, sock);
            m_deadlines.emplace(w.deadline, sock);
            {
                std::lock_guard guard(m_mutex);
                ++m_waitingCount;
            }
            auto& placed = m_waiting[sock] = std::move(w);
            epoll_event ev{};
            ev.events = EPOLLIN | EPOLLRDHUP;
            ev.data.fd = sock;
            ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, sock, &ev);
            readWaiting(sock, placed); // a pipelined request may be whole already
        }
        auto soonest = Clock::now() + std::chrono::seconds(1);
        if (!m_deadlines.empty())
            soonest = std::min(soonest, m_deadlines.begin()->first);
        int n = ::epoll_wait(m_epoll, events, 64, msUntil(soonest));
        for (int i = 0; i < n; ++i) {
            int fd = events[i].data.fd;
            if (fd == m_wakeFd) {
                std::uint64_t count;
                (void)!::read(m_wakeFd, &count, sizeof count);
                continue;
            }
            if (auto it = m_waiting.find(fd); it != m_waiting.end())
                readWaiting(fd, it->second);
        }
        auto now = Clock::now();
        std::vector<std::pair<socket_t, bool>> expired;
        for (auto it = m_deadlines.begin(); it != m_deadlines.end() && it->first <= now; ++it)
            expired.emplace_back(it->second, m_waiting.at(it->second).started);
        for (auto [sock, started] : expired)
            drop(sock, started ? "408 Request Timeout" : nullptr);
    }
    std::vector<socket_t> left;
    for (const auto& [sock, w] : m_waiting)
        left.push_back(sock);
    for (auto sock : left)
        drop(sock, nullptr);
    std::lock_guard guard(m_mutex);
    for (auto& item : m_incoming)
        closeSocket(std::get<0>(item));
    m_incoming.clear();
}

void GuardedServer::readWaiting(socket_t sock, Waiting& w)
{
    if (w.lingering) {
        char chunk[16 * 1024];
        for (;;) {
            ssize_t n = ::recv(sock, chunk, sizeof chunk, 0);
            if (n > 0 && (w.drained += static_cast<std::size_t>(n)) <= m_limits.maxBodyBytes)
                continue;
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            return drop(sock, nullptr);
        }
    }
    for (;;) {
        std::size_t end = headerEnd(w.buffer);
        std::size_t headerPart = end == std::string::npos ? w.buffer.size() : end;
        std::size_t lines = static_cast<std::size_t>(std::count(w.buffer.begin(), w.buffer.begin() + headerPart, '\n'));
        if (headerPart > m_limits.maxHeaderBytes || lines > m_limits.maxHeaderLines + 1)
            return drop(sock, "431 Request Header Fields Too Large");
        std::size_t whole = end == std::string::npos ? std::string::npos : gateRequestEnd(w.buffer);
        if (whole <= w.buffer.size()) {
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, sock, nullptr);
            std::string buffer = std::move(w.buffer);
            std::size_t served = w.served;
            forget(sock);
            ++m_queued;
            m_workers->enqueue([this, sock, buffer = std::move(buffer), served]() mutable {
                --m_queued;
                answerOneRequest(sock, std::move(buffer), served);
            });
            return;
        }
        // Up to the end of the header's limit, or of the small body once the header is in (the header
        // arrived within its limit, so there is room for at least one byte).
        char chunk[16 * 1024];
        std::size_t room = (end == std::string::npos ? m_limits.maxHeaderBytes + 1 : whole) - w.buffer.size();
        ssize_t n = ::recv(sock, chunk, std::min(room, sizeof chunk), 0);
        if (n > 0) {
            if (!w.started) {
                w.started = true;
                m_deadlines.erase({w.deadline, sock});
                w.deadline = Clock::now() + m_limits.headerDeadline;
                m_deadlines.emplace(w.deadline, sock);
            }
            w.buffer.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        return drop(sock, nullptr); // closed by the other side, or failed
    }
}

void GuardedServer::forget(socket_t sock)
{
    auto it = m_waiting.find(sock);
    if (it == m_waiting.end())
        return;
    auto source = m_bySource.find(it->second.source);
    if (source != m_bySource.end()) {
        source->second.erase({it->second.since, sock});
        if (source->second.empty())
            m_bySource.erase(source);
    }
    m_deadlines.erase({it->second.deadline, sock});
    m_waiting.erase(it);
    std::lock_guard guard(m_mutex);
    --m_waitingCount;
}

void GuardedServer::makeRoomFor(const std::string& source)
{
    // A source at its share gives up its own longest waiting connection; a full gate takes it from the
    // source holding the most.
    auto own = m_bySource.find(source);
    if (own != m_bySource.end() && own->second.size() >= m_limits.maxWaitingPerSource)
        return drop(own->second.begin()->second, nullptr);
    if (m_waiting.size() < m_limits.maxWaiting || m_bySource.empty())
        return;
    auto largest = std::max_element(m_bySource.begin(), m_bySource.end(),
                                    [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
    drop(largest->second.begin()->second, nullptr);
}

void GuardedServer::drop(socket_t sock, const char* statusLine)
{
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, sock, nullptr);
    forget(sock);
    if (statusLine) {
        std::string answer =
            std::string("HTTP/1.1 ") + statusLine + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)!::send(sock, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    closeSocket(sock);
}

std::size_t GuardedServer::gateRequestEnd(const std::string& buffer) const
{
    std::size_t end = headerEnd(buffer);
    if (end == std::string::npos)
        return end;
    // A chunked body, or a client waiting for "100 Continue" before it sends, goes to a worker as it is.
    std::size_t length = 0;
    std::size_t at = buffer.find('\n');
    while (at != std::string::npos && at + 1 < end) {
        std::size_t next = buffer.find('\n', at + 1);
        std::string line = buffer.substr(at + 1, (next == std::string::npos ? end : next) - at - 1);
        std::size_t colon = line.find(':');
        std::string name = lowered(line.substr(0, colon));
        if (colon != std::string::npos && (name == "transfer-encoding" || name == "expect"))
            return end;
        if (colon != std::string::npos && name == "content-length") {
            std::size_t digits = line.find_first_not_of(" \t", colon + 1);
            std::size_t digitsEnd = line.find_first_not_of("0123456789", digits);
            std::string value = digits == std::string::npos ? "" : line.substr(digits, digitsEnd - digits);
            if (value.empty() || value.size() > 12)
                return end; // httplib refuses it
            length = std::stoull(value);
        }
        at = next;
    }
    return length <= m_limits.gateBodyBytes ? end + length : end;
}

// Applies the same limits as readWaiting(), and the two must stay in step: what is turned down
// here goes to the gate, which is expected to answer 431.
bool GuardedServer::headerWithinLimits(const std::string& buffer) const
{
    std::size_t end = headerEnd(buffer);
    std::size_t headerPart = end == std::string::npos ? buffer.size() : end;
    std::size_t lines = static_cast<std::size_t>(std::count(buffer.begin(), buffer.begin() + headerPart, '\n'));
    return headerPart <= m_limits.maxHeaderBytes && lines <= m_limits.maxHeaderLines + 1;
}

void GuardedServer::answerOneRequest(socket_t sock, std::string buffer, std::size_t served)
{
    for (;;) {
        GuardedStream stream(sock, std::move(buffer), m_limits);
        bool last = served + 1 >= m_limits.requestsPerConnection;
        bool closedByPeer = false;
        t_closeAfterRequest = false;
        t_bodyStalled = false;
        t_bodyCap = std::numeric_limits<std::size_t>::max();
        bool answered = process_request(stream, last, closedByPeer, nullptr);
        if (stream.received() > kTrimAfterBodyBytes)
            ::malloc_trim(0);
        // A stalled body's refusal is lingered over like any other: the sender is still sending, and a
        // close with its bytes unread would reset the connection before it read the answer.
        if (answered && t_closeAfterRequest && (!stream.broken() || stream.stalled()) && is_running()) {
            ::shutdown(sock, SHUT_WR);
            admit(sock, {}, kLingering);
            return;
        }
        if (!answered || closedByPeer || last || t_closeAfterRequest || stream.broken() || !is_running()) {
            closeSocket(sock);
            return;
        }
        ++served;
        buffer = stream.leftover();
        // While other requests wait for a worker, this connection waits in the gate like theirs did (a
        // request of it that is whole already goes straight back to the workers' queue).
        if (m_queued.load(std::memory_order_relaxed) > 0) {
            admit(sock, std::move(buffer), served);
            return;
        }
        if (headerEnd(buffer) == std::string::npos && waitFor(sock, POLLIN, kFollowUpMs)) {
            char chunk[8 * 1024];
            ssize_t n;
            while (buffer.size() <= m_limits.maxHeaderBytes &&
                   (n = ::recv(sock, chunk, sizeof chunk, MSG_DONTWAIT)) > 0)
                buffer.append(chunk, static_cast<std::size_t>(n));
        }
        // Only a whole header within its limits is answered here; anything else waits in the gate, which
        // applies the deadline and refuses what is too large.
        if (headerEnd(buffer) == std::string::npos || !headerWithinLimits(buffer) ||
            gateRequestEnd(buffer) > buffer.size()) {
            admit(sock, std::move(buffer), served);
            return;
        }
    }
}

} // namespace kv
