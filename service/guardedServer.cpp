/*
 * Holds every accepted connection in one epoll thread until a whole request header has arrived,
 * then gives the socket to a worker that answers it and either closes the socket or hands it back.
 * A socket has one owner at a time: the gate's queue and map, or a single worker. The mutex covers
 * the queue, the count and the stop flag, while the map of waiting connections belongs to the gate
 * thread alone and so needs no lock. An eventfd wakes that thread when a socket is queued or the
 * server is stopping.
 */
#include "guardedServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv {

namespace {
using Clock = std::chrono::steady_clock;

// Set by a handler through closeAfterThisRequest() and read by answerOneRequest() on the same
// worker. Workers serve many connections, so it is cleared before each request.
thread_local bool t_closeAfterRequest = false;

constexpr int kWriteTimeoutMs = 5000;
// A kept-alive client usually sends its next request right after the answer: a worker waits this long for
// it before giving the connection back to the gate, which saves two thread hops per request.
constexpr int kFollowUpMs = 2;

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

// One request as httplib reads it: first the bytes the gate read already, then the socket. Everything
// past the header counts against the body limit and the body deadline.
class GuardedStream : public httplib::Stream {
public:
    // The buffer must hold a whole header, otherwise m_headerBytes would be npos and the body
    // limit in read() meaningless. m_buffer is declared before m_headerBytes, so it is already
    // filled when headerEnd() reads it.
    GuardedStream(socket_t sock, std::string buffer, const ConnectionLimits& limits)
        : m_sock(sock), m_buffer(std::move(buffer)), m_headerBytes(headerEnd(m_buffer)), m_limits(limits),
          m_deadline(Clock::now() + limits.bodyDeadline)
    {
    }

    bool is_readable() const override
    {
        return m_pos < m_buffer.size() || waitFor(m_sock, POLLIN, msUntil(m_deadline));
    }
    bool is_writable() const override { return waitFor(m_sock, POLLOUT, kWriteTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (m_pos == m_buffer.size() && !fill())
            return -1;
        std::size_t n = std::min(size, m_buffer.size() - m_pos);
        // With a 200-byte header and the default 11 MiB limit, 11,534,536 bytes may be served in
        // total. The read that would pass this delivers nothing and marks the connection broken.
        if (m_served + n > m_headerBytes + m_limits.maxBodyBytes) {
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

    // The bytes read past this request: the start of the next one on a kept-alive connection.
    [[nodiscard]] std::string leftover() const { return m_buffer.substr(m_pos); }
    // A body over its limit or its deadline, an ended or failed socket: the connection cannot go on.
    [[nodiscard]] bool broken() const { return m_broken; }

private:
    // Called only when the buffer is used up, so clearing it loses nothing. When the socket has no
    // data, the wait lasts no longer than what is left of the body deadline.
    bool fill()
    {
        m_buffer.clear();
        m_pos = 0;
        char chunk[16 * 1024];
        for (;;) {
            ssize_t n = ::recv(m_sock, chunk, sizeof chunk, 0);
            if (n > 0) {
                m_buffer.assign(chunk, static_cast<std::size_t>(n));
                return true;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(m_sock, POLLIN, msUntil(m_deadline)))
                continue;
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
    Clock::time_point m_deadline;
    bool m_broken = false;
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
    // The pool must exist before the gate thread starts, because the gate enqueues to it. The
    // thread is started last for the same reason: it uses both descriptors as well.
    m_workers = std::make_unique<httplib::ThreadPool>(m_limits.workers);
    // httplib's own queue only runs process_and_close_socket, which hands the connection to the gate at
    // once; so it runs on the accepting thread and no worker of httplib waits on a silent connection.
    struct Inline : httplib::TaskQueue {
        void enqueue(std::function<void()> fn) override { fn(); }
        void shutdown() override {}
    };
    new_task_queue = [] { return new Inline; };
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

std::size_t GuardedServer::waitingConnections() const
{
    std::lock_guard guard(m_mutex);
    return m_waitingCount;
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
        std::lock_guard guard(m_mutex);
        if (!m_stopping && m_waitingCount < m_limits.maxWaiting) {
            ++m_waitingCount;
            m_incoming.emplace_back(sock, std::move(buffer), served);
            // Marks the socket as handed over. If it is still set after the block, the gate was
            // full or stopping, and it is closed here outside the lock.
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
            // The lock is held just for the swap, so accepting threads and workers do not wait
            // while the gate does its socket work.
            std::lock_guard guard(m_mutex);
            if (m_stopping)
                break;
            incoming.swap(m_incoming);
        }
        for (auto& [sock, buffer, served] : incoming) {
            ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
            Waiting w;
            w.started = !buffer.empty();
            w.deadline = Clock::now() + (w.started ? m_limits.headerDeadline : m_limits.idleKeepAlive);
            w.buffer = std::move(buffer);
            w.served = served;
            // References into a std::map survive other insertions, but readWaiting() may erase
            // this very entry, so placed must not be used after that call.
            auto& placed = m_waiting[sock] = std::move(w);
            epoll_event ev{};
            ev.events = EPOLLIN | EPOLLRDHUP;
            ev.data.fd = sock;
            ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, sock, &ev);
            readWaiting(sock, placed); // a pipelined request may be whole already
        }
        // Sleeps until the nearest deadline, at most one second. With the nearest one 400 ms away,
        // the wait is about 400 ms.
        auto soonest = Clock::now() + std::chrono::seconds(1);
        for (const auto& [sock, w] : m_waiting)
            soonest = std::min(soonest, w.deadline);
        int n = ::epoll_wait(m_epoll, events, 64, msUntil(soonest));
        for (int i = 0; i < n; ++i) {
            int fd = events[i].data.fd;
            if (fd == m_wakeFd) {
                // Reading resets the eventfd counter, however many wakeups it collected. Left
                // unread, it would make each epoll_wait return at once.
                std::uint64_t count;
                (void)!::read(m_wakeFd, &count, sizeof count);
                continue;
            }
            if (auto it = m_waiting.find(fd); it != m_waiting.end())
                readWaiting(fd, it->second);
        }
        auto now = Clock::now();
        // Collected first because drop() erases from m_waiting, which would break the loop over
        // it. A connection that began a request is told 408, an idle one is closed silently.
        std::vector<std::pair<socket_t, bool>> expired;
        for (const auto& [sock, w] : m_waiting)
            if (w.deadline <= now)
                expired.emplace_back(sock, w.started);
        for (auto [sock, started] : expired)
            drop(sock, started ? "408 Request Timeout" : nullptr);
    }
    std::vector<socket_t> left;
    for (const auto& [sock, w] : m_waiting)
        left.push_back(sock);
    for (auto sock : left)
        drop(sock, nullptr);
    // These sockets were queued after the last swap. admit() checks m_stopping under this mutex,
    // so no more can follow.
    std::lock_guard guard(m_mutex);
    for (auto& item : m_incoming)
        closeSocket(std::get<0>(item));
    m_incoming.clear();
}

void GuardedServer::readWaiting(socket_t sock, Waiting& w)
{
    for (;;) {
        std::size_t end = headerEnd(w.buffer);
        // Before the blank line arrives the whole buffer counts, so an endless header is caught.
        // Afterwards only the header counts, not body bytes or a pipelined request behind it.
        std::size_t headerPart = end == std::string::npos ? w.buffer.size() : end;
        std::size_t lines = static_cast<std::size_t>(std::count(w.buffer.begin(), w.buffer.begin() + headerPart, '\n'));
        // With the default of 100, 101 newlines pass: the request line, 99 header lines and the
        // blank line.
        if (headerPart > m_limits.maxHeaderBytes || lines > m_limits.maxHeaderLines + 1)
            return drop(sock, "431 Request Header Fields Too Large");
        if (end != std::string::npos) {
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, sock, nullptr);
            // The socket has left epoll, so the gate no longer reads what the worker will. The
            // buffer and count are taken out before the erase because w refers to the erased
            // entry.
            std::string buffer = std::move(w.buffer);
            std::size_t served = w.served;
            m_waiting.erase(sock);
            {
                std::lock_guard guard(m_mutex);
                --m_waitingCount;
            }
            m_workers->enqueue([this, sock, buffer = std::move(buffer), served]() mutable {
                answerOneRequest(sock, std::move(buffer), served);
            });
            return;
        }
        char chunk[8 * 1024];
        // The buffer is at most maxHeaderBytes long here, so room is at least 1 and recv is never
        // asked for 0 bytes, whose result would look like a closed connection. One byte over the
        // limit is enough for the check above to refuse.
        std::size_t room = m_limits.maxHeaderBytes + 1 - w.buffer.size();
        ssize_t n = ::recv(sock, chunk, std::min(room, sizeof chunk), 0);
        if (n > 0) {
            // The first byte swaps the idle deadline for the header deadline. Later bytes do not
            // extend it, so sending slowly gains no time.
            if (!w.started) {
                w.started = true;
                w.deadline = Clock::now() + m_limits.headerDeadline;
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

void GuardedServer::drop(socket_t sock, const char* statusLine)
{
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, sock, nullptr);
    // Destroys the Waiting entry, so a caller holding a reference to it must return straight away.
    // The count falls only if an entry was really there.
    if (m_waiting.erase(sock)) {
        std::lock_guard guard(m_mutex);
        --m_waitingCount;
    }
    if (statusLine) {
        std::string answer =
            std::string("HTTP/1.1 ") + statusLine + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)!::send(sock, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    closeSocket(sock);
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
        // A new stream for each request starts the body limit and the body deadline afresh.
        GuardedStream stream(sock, std::move(buffer), m_limits);
        // served counts finished requests: with a limit of 100, served is 99 at the hundredth,
        // which is then the last.
        bool last = served + 1 >= m_limits.requestsPerConnection;
        bool closedByPeer = false;
        t_closeAfterRequest = false;
        bool answered = process_request(stream, last, closedByPeer, nullptr);
        if (!answered || closedByPeer || last || t_closeAfterRequest || stream.broken() || !is_running()) {
            closeSocket(sock);
            return;
        }
        ++served;
        buffer = stream.leftover();
        if (headerEnd(buffer) == std::string::npos && waitFor(sock, POLLIN, kFollowUpMs)) {
            char chunk[8 * 1024];
            ssize_t n;
            // May overshoot the header limit by up to one chunk, which headerWithinLimits() then
            // judges. If the client has closed, recv gives 0, the header stays incomplete and the
            // gate finds the closed socket and drops it.
            while (buffer.size() <= m_limits.maxHeaderBytes &&
                   (n = ::recv(sock, chunk, sizeof chunk, MSG_DONTWAIT)) > 0)
                buffer.append(chunk, static_cast<std::size_t>(n));
        }
        // Only a whole header within its limits is answered here; anything else waits in the gate, which
        // applies the deadline and refuses what is too large.
        if (headerEnd(buffer) == std::string::npos || !headerWithinLimits(buffer)) {
            admit(sock, std::move(buffer), served);
            return;
        }
    }
}

} // namespace kv
