#pragma once
// The HTTP server with limits a connection cannot get around. cpp-httplib hands each accepted connection
// to a worker at once and reads headers without a count or a deadline, so 32 connections that send
// nothing, or one endless header, held every worker or all memory. Here a connection first waits in the
// gate: one thread reads requests' headers from every waiting connection at once, with a cap on their
// size and lines and a deadline for the whole header. Only a complete header takes a worker, for exactly
// one request; a kept-alive connection then goes back to the gate for its next one. A small body (a form)
// is read in the gate with its header, so a body sent a byte at a time holds no worker either; a larger
// one is read by the worker, cut off at its limit, chunked or not, and must keep up a minimum rate. Each
// source address holds at most a share of the gate: past it, or when the gate is full, the connection
// that has waited longest gives way, so one process holding thousands of silent connections does not
// keep out the next request.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace kv {

struct ConnectionLimits {
    std::size_t maxHeaderBytes = 32 * 1024; // request line and every header line together
    std::size_t maxHeaderLines = 100;
    std::chrono::milliseconds headerDeadline{10000}; // from the first byte of a request to its blank line
    std::chrono::milliseconds idleKeepAlive{5000};   // a kept-alive connection waiting for its next request
    std::chrono::milliseconds bodyDeadline{120000};  // the whole body, once the header is in
    std::size_t maxBodyBytes = 11 * 1024 * 1024;     // as sent, chunk framing included
    std::size_t gateBodyBytes = 64 * 1024;           // a body of at most this Content-Length is read in the gate
    std::size_t minBodyBytesPerSecond = 16 * 1024;   // a body read by a worker, on average after bodyGrace
    std::chrono::milliseconds bodyGrace{5000};
    // Connections in the gate at once: every device polling every 3 s keeps one (20,000 devices and room);
    // each holds at most a header (maxHeaderBytes) while it waits.
    std::size_t maxWaiting = 32768;
    std::size_t maxWaitingPerSource = 8192; // of them from one address: a quarter of the gate
    int listenBacklog = 4096;               // connections accepted by the kernel before the server takes them
    std::size_t requestsPerConnection = 100;
    std::size_t workers = 32;
};

class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(ConnectionLimits limits = {});
    ~GuardedServer() override;

    // Ends the gate and the workers; call after stop().
    void shutdownWorkers();
    // The request being answered on this thread closes its connection afterwards (its body was not read).
    static void closeAfterThisRequest();
    // The body of the request being answered on this thread stopped coming before its end (its deadline,
    // or below the minimum rate), as a phone's upload does when its link drops.
    [[nodiscard]] static bool bodyOfThisRequestStalled();
    // The body of the request being answered on this thread ends at bytes (below maxBodyBytes): set by the
    // pre-routing handler for callers that may send only a form.
    static void limitBodyOfThisRequest(std::size_t bytes);

    [[nodiscard]] std::size_t waitingConnections() const;

    // As httplib's, with the listen backlog of the limits (httplib's own is 5: a burst of new
    // connections lost its SYNs and waited a second or more to be retried).
    bool bind_to_port(const std::string& host, int port, int socketFlags = 0);
    int bind_to_any_port(const std::string& host, int socketFlags = 0);

private:
    struct Waiting {
        std::string buffer; // bytes read so far, the start of the next request
        std::chrono::steady_clock::time_point deadline;
        std::chrono::steady_clock::time_point since; // in the gate since; the longest waiting gives way first
        std::string source;                          // the peer's address
        bool started = false;                        // a byte of the request arrived
        bool lingering = false;                      // answered and closed for writing; what still comes is dropped
        std::size_t drained = 0;                     // bytes dropped so far while lingering
        std::size_t served = 0;
    };

    bool process_and_close_socket(socket_t sock) override;
    void admit(socket_t sock, std::string buffer, std::size_t served);
    void gateLoop();
    void readWaiting(socket_t sock, Waiting& w);
    void answerOneRequest(socket_t sock, std::string buffer, std::size_t served);
    void drop(socket_t sock, const char* statusLine);
    void forget(socket_t sock); // out of the gate's books, still open
    void makeRoomFor(const std::string& source);
    [[nodiscard]] bool headerWithinLimits(const std::string& buffer) const;
    // Where the request at the start of buffer ends when its body is read in the gate: past the header, or
    // past a small body; npos while it has not all arrived.
    [[nodiscard]] std::size_t gateRequestEnd(const std::string& buffer) const;

    void widenBacklog();

    ConnectionLimits m_limits;
    socket_t m_listening = INVALID_SOCKET; // seen when httplib sets its options, before it binds
    // Requests handed to the workers and not yet begun: while there are any, a worker gives its kept-alive
    // connection back to the gate instead of waiting for that client's next request.
    std::atomic<std::size_t> m_queued{0};
    int m_epoll = -1;
    int m_wakeFd = -1;
    mutable std::mutex m_mutex;
    std::deque<std::tuple<socket_t, std::string, std::size_t>> m_incoming;
    std::map<socket_t, Waiting> m_waiting; // gate thread only
    // Each source's waiting connections, longest waiting first; gate thread only.
    std::map<std::string, std::set<std::pair<std::chrono::steady_clock::time_point, socket_t>>> m_bySource;
    // Every waiting connection by its deadline, soonest first; gate thread only. With 20,000 pollers
    // waiting, looking through them all on every turn of the gate was most of its work.
    std::set<std::pair<std::chrono::steady_clock::time_point, socket_t>> m_deadlines;
    std::size_t m_waitingCount = 0;
    bool m_stopping = false;
    std::unique_ptr<httplib::ThreadPool> m_workers;
    std::thread m_gate;
};

} // namespace kv
