/*
 * Drives QtHttp against real loopback servers and checks what reaches the service, what comes back
 * and when callbacks run. The fixture registers its routes before its server starts, and the
 * handlers run on server threads, so what they record is shared with the test body under one
 * mutex. Most tests use stepped delivery: send, let the exchange finish, then deliver on the
 * test's own stack. The upload and immediate-delivery tests also need the Scheduler's posted work
 * to be run by hand. A second, raw socket server covers the connection that is lost after a
 * request was taken.
 */
#include "platform/qt/qtHttp.h"

#include "loopbackServer.h"
#include "platform/core/scheduler.h"
#include "platform/device/system.h"
#include "tests/support/fileBytes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv {
namespace {

// Keeps what is logged in memory, so a test can search it for text that must not appear there.
struct Lines : Console {
    std::vector<std::string> lines;
    void write(const std::string& line) override { lines.push_back(line); }
};

class QtHttpTest : public ::testing::Test {
protected:
    // Every route is in place before start(), because from then on the listening thread reads the
    // route table.
    void SetUp() override
    {
        // Copies what arrived under the lock and echoes the body behind "answer:", so one exchange
        // proves both directions.
        server.server.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            seenHeader = req.get_header_value("X-Kovalen-Test");
            seenLanguage = req.get_header_value("Accept-Language");
            seenAgent = req.get_header_value("User-Agent");
            seenBody = req.body;
            res.set_content("answer:" + req.body, "text/plain");
        });
        // Sleeps longer than both the 300 ms time-outs and the 1400 ms limit in the time-out test,
        // so waiting for this answer cannot pass there.
        server.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        server.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        server.server.Get("/file", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(200000, 'x'), "application/octet-stream");
        });
        server.server.Get("/promise", [](const httplib::Request&, httplib::Response& res) {
            // Headers with a length, then the connection closes with no body at all.
            res.set_content_provider(64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
        });
        server.server.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
            // Promises more than it sends, then drops the connection.
            res.set_content_provider(100000, "application/octet-stream",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         // The provider is asked again with a growing offset:
                                         // 10000 bytes go out at offsets 0, 10000 and 20000, then
                                         // the call at 30000 returns false. The client has 30000
                                         // of the 100000 bytes it was promised.
                                         if (offset >= 30000)
                                             return false;
                                         const std::string chunk(10000, 'y');
                                         sink.write(chunk.data(), chunk.size());
                                         return true;
                                     });
        });
        server.server.Get("/meta", [this](const httplib::Request& req, httplib::Response& res) {
            // A poll's answer with a validator; the same record again is a bare 304.
            std::lock_guard lock(mutex);
            // Recorded for every request, also those answered with 304; a request without the
            // header adds an empty string.
            seenValidators.push_back(req.get_header_value("If-None-Match"));
            const std::string tag = "\"v" + std::to_string(metaVersion) + "\"";
            res.set_header("ETag", tag);
            // Both the validator and the token must match for a 304. With metaVersion 1, only "v1"
            // (quotes included) sent together with Auth t1 gets the bare answer; anything else
            // gets the full record.
            if (req.get_header_value("If-None-Match") == tag && req.get_header_value("Auth") == "t1")
                res.status = 304;
            else
                res.set_content("{\"userID\":\"1\",\"version\":" + std::to_string(metaVersion) + "}",
                                "application/json");
        });
        server.start();
    }

    // Runs one exchange to its end. The callback writes to a local by reference, which works
    // because deliverReady() calls it before this method returns. With no delivery the expectation
    // fails but the test goes on with a default response. The request is taken by value, so a
    // caller can send the same one again.
    HttpResponse sendStepped(QtHttp& http, HttpRequest req)
    {
        std::optional<HttpResponse> got;
        http.send(std::move(req), [&](const HttpResponse& r) { got = r; });
        http.awaitInFlight(10000);
        http.deliverReady();
        EXPECT_TRUE(got.has_value());
        return got.value_or(HttpResponse{});
    }

    // The same steps as sendStepped for a download; path is relative to the fixture's server,
    // while file is the local target.
    HttpResponse downloadStepped(QtHttp& http, const std::string& path, const std::string& file)
    {
        std::optional<HttpResponse> got;
        http.download(server.url(path), file, [&](const HttpResponse& r) { got = r; });
        http.awaitInFlight(10000);
        http.deliverReady();
        EXPECT_TRUE(got.has_value());
        return got.value_or(HttpResponse{});
    }

    test::LoopbackServer server;
    Scheduler scheduler;
    Lines console;
    // Guards the seen values and metaVersion below. Handlers lock it on the server's side, and a
    // test locks it before reading or changing them.
    std::mutex mutex;
    std::string seenHeader, seenBody, seenLanguage, seenAgent;
    std::vector<std::string> seenValidators;
    int metaVersion = 1;
};

TEST_F(QtHttpTest, HeadersAndBodyReachTheServerAndTheAnswerComesBack)
{
    QtHttp http(scheduler, QtHttp::Delivery::Stepped, &console);
    HttpRequest req;
    req.method = "POST";
    req.url = server.url("/echo");
    req.headers = {{"X-Kovalen-Test", "secret-token-value"}, {"Content-Type", "application/x-www-form-urlencoded"}};
    req.body = "phone=5551234567&password=hunter2";
    const HttpResponse r = sendStepped(http, req);

    EXPECT_FALSE(r.networkError);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "answer:" + req.body);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(seenHeader, "secret-token-value");
        EXPECT_EQ(seenBody, req.body);
        // What Qt would fill in from the locale, and a browser's name, are short and the app's own.
        EXPECT_EQ(seenLanguage, "tr");
        EXPECT_EQ(seenAgent, "kovalen");
    }
    // The console learns method, path and status, never what the headers or body carried.
    ASSERT_FALSE(console.lines.empty());
    // Goes through all lines, not just the last, so a secret logged at the start of the request is
    // caught too.
    for (const auto& line : console.lines) {
        EXPECT_EQ(line.find("secret-token-value"), std::string::npos) << line;
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    }
    EXPECT_NE(console.lines.back().find("POST /echo -> 200"), std::string::npos) << console.lines.back();
}

TEST_F(QtHttpTest, AnUnchangedAnswerComesAsA304AndIsDeliveredAsTheAnswerBefore)
{
    QtHttp http(scheduler, QtHttp::Delivery::Stepped, &console);
    const HttpRequest poll{"GET", server.url("/meta"), {{"Auth", "t1"}}, {}};
    const HttpResponse first = sendStepped(http, poll);
    const HttpResponse second = sendStepped(http, poll);
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.body, first.body);
    EXPECT_EQ(first.body, R"({"userID":"1","version":1})");

    // Changed on the service: the new record, kept in its turn.
    {
        std::lock_guard lock(mutex);
        metaVersion = 2;
    }
    const HttpResponse changed = sendStepped(http, poll);
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(changed.body, R"({"userID":"1","version":2})");
    // This poll names "v2" and gets a 304, so the body has to come from the answer kept one step
    // earlier.
    EXPECT_EQ(sendStepped(http, poll).body, changed.body);

    // Another token is another request: it names no validator it was not given.
    HttpRequest other = poll;
    other.headers = {{"Auth", "t2"}};
    EXPECT_EQ(sendStepped(http, other).body, changed.body);
    std::lock_guard lock(mutex);
    // One entry per poll: nothing to name at first, "v1" answered by a 304, "v1" answered by
    // version 2, "v2" answered by a 304, and nothing for the new token. The last entry matters
    // because the handler sends t2 the full record whatever validator it names, so a validator
    // leaking across tokens would show only here.
    EXPECT_EQ(seenValidators, (std::vector<std::string>{"", "\"v1\"", "\"v1\"", "\"v2\"", ""}));
}

TEST_F(QtHttpTest, AnswersWithoutAReplyAreNetworkErrors)
{
    // Short time-outs, so that the 1500 ms route runs into them quickly.
    QtHttp http(scheduler, QtHttp::Delivery::Stepped, &console, {}, HttpTimeouts{300, 300});
    // networkError and status are checked separately: a 404 is a proper answer, while the dropped
    // body is a network error that still carries the 200 from headers already received.
    struct Case {
        const char* what;
        std::string url;
        bool networkError;
        int status;
    } cases[] = {
        {"error status is an answer", server.url("/missing"), false, 404},
        {"no data within the time-out", server.url("/slow"), true, 0},
        {"refused connection", "http://127.0.0.1:1/nothing", true, 0},
        {"connection dropped before the promised body", server.url("/promise"), true, 200},
    };
    for (const auto& c : cases) {
        HttpRequest req;
        req.url = c.url;
        QElapsedTimer clock;
        clock.start();
        const HttpResponse r = sendStepped(http, req);
        EXPECT_EQ(r.networkError, c.networkError) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
        // The limit lies below the 1500 ms sleep of /slow, so a client that simply waited for the
        // late answer would fail here.
        EXPECT_LT(clock.elapsed(), 1400) << c.what << ": the time-out did not end the wait";
    }
}

TEST_F(QtHttpTest, DownloadReplacesTheFileOnlyWithAWholeSuccessfulBody)
{
    QTemporaryDir dir;
    const std::string target = dir.filePath("picture.jpg").toStdString();
    QtHttp http(scheduler, QtHttp::Delivery::Stepped, &console);
    struct Case {
        const char* path;
        bool networkError;
        int status;
        std::string contentAfter;
    } cases[] = {
        {"/missing", false, 404, "old"},
        {"/cut", true, 0, "old"},
        {"/file", false, 200, std::string(200000, 'x')},
    };
    for (const auto& c : cases) {
        // The stream is a temporary, closed at the end of this statement, so "old" is on disk
        // before the download begins. Each case starts from the same content.
        std::ofstream(target, std::ios::binary | std::ios::trunc) << "old";
        const HttpResponse r = downloadStepped(http, c.path, target);
        EXPECT_EQ(r.networkError, c.networkError) << c.path;
        // For a broken transfer the status is left unchecked; the table's 0 for /cut is only a
        // filler.
        if (!c.networkError) {
            EXPECT_EQ(r.status, c.status) << c.path;
        }
        EXPECT_EQ(test::fileBytes(target), c.contentAfter) << c.path;
        // The target is the one file expected in the folder, so a partial download left beside it
        // would make the count 2.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << c.path << ": a temporary file was left";
    }
}

TEST_F(QtHttpTest, SteppedDeliveryHoldsAnswersUntilAsked)
{
    QtHttp http(scheduler, QtHttp::Delivery::Stepped, &console);
    int calls = 0;
    HttpRequest req;
    req.method = "POST";
    req.url = server.url("/echo");
    http.send(req, [&](const HttpResponse&) { ++calls; });
    http.send(req, [&](const HttpResponse&) { ++calls; });
    EXPECT_EQ(http.inFlight(), 2);
    EXPECT_EQ(http.awaitInFlight(10000), 2);
    // Gives the Qt loop a chance to deliver by mistake. Both exchanges are finished by now, yet
    // they count as in flight until deliverReady() has run their callbacks.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(http.inFlight(), 2);
    http.deliverReady();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(http.inFlight(), 0);
}

TEST_F(QtHttpTest, AnUploadReportsItsProgressOnTheEventThreadUpToTheWhole)
{
    QtHttp http(scheduler, QtHttp::Delivery::Stepped, &console);
    std::vector<std::pair<std::int64_t, std::int64_t>> seen;
    HttpRequest req;
    req.method = "POST";
    req.url = server.url("/echo");
    // 2 << 20 is 2097152 bytes, large enough for the upload to be reported in more than one step.
    req.body = std::string(2 << 20, 'u');
    req.atMostOnce = true;
    req.uploadProgress = [&](std::int64_t sent, std::int64_t total) { seen.emplace_back(sent, total); };
    const HttpResponse r = sendStepped(http, req);
    EXPECT_FALSE(r.networkError);
    EXPECT_TRUE(seen.empty()) << "reported through the event thread, not from inside Qt's loop";
    // The progress reports were only queued during the exchange; they reach the callback here,
    // after the answer itself was delivered.
    scheduler.runPosted();
    ASSERT_FALSE(seen.empty());
    // Equal neighbours are allowed: sent may stand still between reports but must not go back.
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i].first, seen[i - 1].first);
    EXPECT_EQ(seen.back().first, static_cast<std::int64_t>(req.body.size()));
    EXPECT_EQ(seen.back().second, static_cast<std::int64_t>(req.body.size()));
    // Whole percents from 0 to 100 make 101 values.
    EXPECT_LE(seen.size(), 101u) << "one report per percent at most";
}

TEST_F(QtHttpTest, ImmediateDeliveryPostsToTheScheduler)
{
    QtHttp http(scheduler, QtHttp::Delivery::Immediate, &console);
    int posted = 0;
    // Counts the wake calls, which tell the owner of the scheduler that a completion is waiting to
    // be run.
    http.setWake([&] { ++posted; });
    std::optional<HttpResponse> got;
    HttpRequest req;
    req.method = "POST";
    req.url = server.url("/echo");
    req.body = "a=1";
    http.send(req, [&](const HttpResponse& r) { got = r; });
    QElapsedTimer clock;
    clock.start();
    // The reply advances only while this thread turns the Qt loop. The 5000 ms limit turns a
    // missing wake into a failed assertion instead of an endless wait.
    while (posted == 0 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(posted, 1);
    EXPECT_TRUE(scheduler.hasPosted());
    EXPECT_FALSE(got.has_value()) << "the completion must wait for the event thread's turn";
    scheduler.runPosted();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->body, "answer:a=1");
    EXPECT_EQ(http.inFlight(), 0);
}

// A service that takes each request whole, acts on it (counts it) and then loses the connection before
// it answers: what a mobile link that drops at the wrong moment looks like from the client.
class TakeAndDropServer {
public:
    // The port is left at zero, so the system picks a free one and getsockname() reads it back.
    // The socket listens before the thread starts, so a client may connect as soon as the
    // constructor returns.
    TakeAndDropServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        ::listen(m_listen, 8);
        m_thread = std::thread([this] {
            for (;;) {
                // Wakes every 100 ms without a connection to look at m_stop; a blocking accept()
                // would leave the destructor's join waiting for good.
                pollfd p{m_listen, POLLIN, 0};
                if (::poll(&p, 1, 100) <= 0) {
                    if (m_stop)
                        return;
                    continue;
                }
                const int c = ::accept(m_listen, nullptr, nullptr);
                if (c < 0)
                    return;
                std::string got;
                char buffer[4096];
                // npos stands for "headers not complete yet" and keeps the loop reading, since no
                // received size reaches it.
                std::size_t need = std::string::npos;
                while (got.size() < need) {
                    const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
                    if (n <= 0)
                        break;
                    got.append(buffer, static_cast<std::size_t>(n));
                    const auto end = got.find("\r\n\r\n");
                    if (end != std::string::npos && need == std::string::npos) {
                        const auto at = got.find("Content-Length: ");
                        // 16 is the length of "Content-Length: ". Without that header the body
                        // counts as empty.
                        const std::size_t length = at == std::string::npos ? 0 : std::stoul(got.substr(at + 16));
                        // The 4 covers the blank line's own bytes. If the headers end at offset
                        // 150 and announce 20000 bytes, the request is whole at 20154.
                        need = end + 4 + length;
                    }
                }
                // A request cut off early is not counted. Counting comes before the close, so once
                // the client notices the drop, the test already reads the new value.
                if (got.size() >= need)
                    ++taken;
                ::close(c);
            }
        });
    }
    ~TakeAndDropServer()
    {
        // The flag has to be set before the join, and the socket is closed only after the thread
        // has stopped using it.
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    [[nodiscard]] std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    std::atomic<int> taken{0};

private:
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST_F(QtHttpTest, APostTheServiceTookIsNeverSentAgainWhenTheConnectionDropsBeforeTheAnswer)
{
    TakeAndDropServer service;
    QtHttp http(scheduler, QtHttp::Delivery::Stepped, &console);
    const std::string body(20000, 'p'); // an upload's worth, so it goes out in several segments
    for (const char* path : {"/api/question/post", "/api/credit/package/buy/3"}) {
        // The service is shared by both paths, so each round compares against the count it started
        // with.
        const int before = service.taken;
        HttpRequest req;
        req.method = "POST";
        req.url = service.url(path);
        req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        req.body = body;
        req.atMostOnce = true;
        const HttpResponse r = sendStepped(http, req);
        EXPECT_TRUE(r.networkError) << path;
        // Exactly one: 0 would mean the request never arrived whole, 2 that it was repeated after
        // the drop.
        EXPECT_EQ(service.taken - before, 1) << path << ": the request reached the service more than once";
    }
    // An answered one goes through as any other.
    HttpRequest req;
    req.method = "POST";
    req.url = server.url("/echo");
    // 3145728 bytes to the fixture's echo route, showing that atMostOnce does not get in the way
    // of a large request that is answered.
    req.body = std::string(3 << 20, 'q');
    req.atMostOnce = true;
    const HttpResponse r = sendStepped(http, req);
    EXPECT_FALSE(r.networkError);
    EXPECT_EQ(r.body, "answer:" + req.body);
}

} // namespace
} // namespace kv
