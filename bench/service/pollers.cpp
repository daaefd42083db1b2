// Many devices polling at once, as the apps on the home screen do: each client keeps a connection of its
// own and sends GET PATH every period, the first polls spread over the first period. A poll answered
// within a second is on time, one answered later is late, one not answered before the next is due (or
// whose connection failed) is lost; a lost connection is opened again for the next poll, as the app would.
// Clients come from several loopback addresses (127.0.0.2 and on, perSource each), as devices would.
// Usage: kv_pollers PORT PATH CLIENTS SECONDS [HEADER ...]
// Prints one line: clients, polls, on time, late, lost, p99 of the answered polls in ms.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <queue>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kPeriod = std::chrono::seconds(3);
constexpr auto kOnTime = std::chrono::seconds(1);
constexpr int kPerSource = 500;

struct Client {
    int fd = -1;
    bool waiting = false; // a poll is out
    Clock::time_point sentAt;
    Clock::time_point nextAt;
    std::string in;
};

struct Counts {
    long polls = 0, onTime = 0, late = 0, lost = 0;
    std::vector<double> latenciesMs;
};

int connectFrom(int index, int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7f000002u + static_cast<unsigned>(index / kPerSource));
    ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(0x7f000001u);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The length of the whole answer at the start of in, or 0 while it has not all arrived.
std::size_t answerLength(const std::string& in, bool& closes)
{
    std::size_t end = in.find("\r\n\r\n");
    if (end == std::string::npos)
        return 0;
    std::string head = in.substr(0, end);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    closes = head.find("connection: close") != std::string::npos;
    std::size_t at = head.find("content-length:");
    std::size_t body = at == std::string::npos ? 0 : std::stoul(head.substr(at + 15));
    return in.size() >= end + 4 + body ? end + 4 + body : 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::cerr << "usage: kv_pollers PORT PATH CLIENTS SECONDS [HEADER ...]\n";
        return 2;
    }
    int port = std::stoi(argv[1]);
    int clients = std::stoi(argv[3]);
    auto until = Clock::now() + std::chrono::seconds(std::stoi(argv[4]));
    std::string request = std::string("GET ") + argv[2] + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 5; i < argc; ++i)
        request += std::string(argv[i]) + "\r\n";
    request += "\r\n";

    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    int ep = ::epoll_create1(EPOLL_CLOEXEC);
    std::vector<Client> all(static_cast<std::size_t>(clients));
    using Due = std::pair<Clock::time_point, int>;
    std::priority_queue<Due, std::vector<Due>, std::greater<>> due;
    auto start = Clock::now();
    for (int i = 0; i < clients; ++i) {
        all[i].nextAt = start + kPeriod * i / clients;
        due.emplace(all[i].nextAt, i);
    }
    Counts counts;
    auto close = [&](int i) {
        if (all[i].fd >= 0) {
            ::epoll_ctl(ep, EPOLL_CTL_DEL, all[i].fd, nullptr);
            ::close(all[i].fd);
        }
        all[i].fd = -1;
        all[i].in.clear();
    };
    auto lose = [&](int i) {
        if (all[i].waiting)
            ++counts.lost;
        all[i].waiting = false;
        close(i);
    };

    std::vector<epoll_event> events(1024);
    while (Clock::now() < until) {
        auto now = Clock::now();
        while (!due.empty() && due.top().first <= now) {
            auto [at, i] = due.top();
            due.pop();
            Client& c = all[i];
            if (at != c.nextAt)
                continue;
            if (c.waiting)
                lose(i); // the last poll was not answered in its period
            ++counts.polls;
            c.waiting = true;
            c.sentAt = now;
            if (c.fd < 0) {
                // A new connection sends once it is open (writable).
                c.fd = connectFrom(i, port);
                if (c.fd < 0) {
                    lose(i);
                } else {
                    epoll_event ev{};
                    ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
                    ev.data.u32 = static_cast<std::uint32_t>(i);
                    ::epoll_ctl(ep, EPOLL_CTL_ADD, c.fd, &ev);
                }
            } else if (::send(c.fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) {
                lose(i);
            }
            c.nextAt = at + kPeriod;
            due.emplace(c.nextAt, i);
        }
        int timeout =
            due.empty()
                ? 100
                : static_cast<int>(std::clamp<long long>(
                      std::chrono::duration_cast<std::chrono::milliseconds>(due.top().first - now).count(), 0, 100));
        int n = ::epoll_wait(ep, events.data(), static_cast<int>(events.size()), timeout);
        for (int e = 0; e < n; ++e) {
            int i = static_cast<int>(events[e].data.u32);
            Client& c = all[i];
            if (c.fd < 0)
                continue;
            if (events[e].events & EPOLLOUT) {
                epoll_event ev{};
                ev.events = EPOLLIN | EPOLLRDHUP;
                ev.data.u32 = static_cast<std::uint32_t>(i);
                ::epoll_ctl(ep, EPOLL_CTL_MOD, c.fd, &ev);
                if (::send(c.fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) {
                    lose(i);
                    continue;
                }
            }
            char chunk[16 * 1024];
            ssize_t got;
            while ((got = ::recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT)) > 0)
                c.in.append(chunk, static_cast<std::size_t>(got));
            bool closes = false;
            if (std::size_t length = answerLength(c.in, closes); length > 0 && c.waiting) {
                auto took = Clock::now() - c.sentAt;
                counts.latenciesMs.push_back(std::chrono::duration<double, std::milli>(took).count());
                ++(took <= kOnTime ? counts.onTime : counts.late);
                c.waiting = false;
                c.in.erase(0, length);
                if (closes)
                    close(i);
                continue;
            }
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) ||
                (events[e].events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)))
                lose(i);
        }
    }
    // Polls still out at the end are neither answered nor lost yet.
    long out = std::count_if(all.begin(), all.end(), [](const Client& c) { return c.waiting; });
    counts.polls -= out;
    std::sort(counts.latenciesMs.begin(), counts.latenciesMs.end());
    double p99 = counts.latenciesMs.empty() ? 0 : counts.latenciesMs[counts.latenciesMs.size() * 99 / 100];
    std::printf("clients %d polls %ld onTime %ld late %ld lost %ld p99 %.1f ms\n", clients, counts.polls, counts.onTime,
                counts.late, counts.lost, p99);
    return 0;
}
