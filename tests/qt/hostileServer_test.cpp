// What a hostile service (or whoever answers in its place) can do to the client's network code: answers
// without end, answers that trickle, redirects elsewhere, pushes without end, links planted where a
// download goes. Each must end as a network error, in bounded memory and time.

#include "loopbackServer.h"
#include "platform/core/scheduler.h"
#include "platform/device/system.h"
#include "platform/qt/qtHttp.h"
#include "platform/qt/ssePushClient.h"
#include "tests/support/processMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace kv {
namespace {

// Keeps the lines the client writes, so a test can look for one by a part of its text. No lock
// guards the list: write and has must not run at the same time.
struct Lines : Console {
    std::vector<std::string> lines;
    void write(const std::string& line) override { lines.push_back(line); }
    [[nodiscard]] bool has(const std::string& part) const
    {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// Sends chunks for as long as the client reads them.
void endless(httplib::Response& res, std::size_t chunkBytes, std::chrono::milliseconds pause = {})
{
    // The provider is called again for as long as it returns true, and it never tells the sink
    // that the body is done, so the answer has no end of its own.
    res.set_chunked_content_provider("application/json", [chunkBytes, pause](size_t, httplib::DataSink& sink) {
        // Slept on the server's thread: 1 byte and 20 ms make about 50 bytes a second at most.
        if (pause.count() > 0)
            std::this_thread::sleep_for(pause);
        const std::string chunk(chunkBytes, '[');
        // Once the client hangs up the sink is no longer writable or the write fails, and the
        // false returned here ends the answer.
        return sink.is_writable() && sink.write(chunk.data(), chunk.size());
    });
}

// Under AddressSanitizer freed memory waits in a quarantine and every allocation carries redzones: the
// peaks below hold for the default build, and the sanitizer build checks the rest.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeaksHold = false;
#else
constexpr bool kPeaksHold = true;
#endif

// A service that answers every request with a chunked body that never ends, written straight to the
// socket as fast as the client takes it.
class EndlessServer {
public:
    // gzip: the body is one endless gzip stream of '[' (about a kilobyte for each megabyte it inflates to).
    explicit EndlessServer(bool gzip = false)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so the system picks a free one on the loopback address; getsockname
        // then tells which, for url().
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        ::listen(m_listen, 4);
        // The socket already listens when the thread starts, so a client can connect as soon as
        // the constructor returns. The thread serves a single connection and then ends, so each
        // request needs an EndlessServer of its own.
        m_thread = std::thread([this, gzip] {
            const int c = ::accept(m_listen, nullptr, nullptr);
            // Also the way out when the server is destroyed before a client has come.
            if (c < 0)
                return;
            // The request is taken off the socket but not looked at: whatever is asked, the answer
            // is the same.
            char request[4096];
            (void)::recv(c, request, sizeof request, 0);
            std::string frame = std::string("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n") +
                                (gzip ? "Content-Encoding: gzip\r\n" : "") + "Transfer-Encoding: chunked\r\n\r\n";
            std::string chunk(64 * 1024, '[');
            z_stream z{};
            if (gzip) {
                // Adding 16 to the window bits of 15 makes zlib write a gzip header instead of its
                // own.
                deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
                // The first megabyte goes out once, because its output carries the gzip header.
                // The output of the second has no header, ends on a byte boundary and refers back
                // to nothing but '[' bytes, so it can be repeated without end and still inflate
                // correctly.
                frame += chunked(deflated(z, std::string(1 << 20, '[')));
                chunk = deflated(z, std::string(1 << 20, '['));
            }
            const std::string one = chunked(chunk);
            // The headers go out with the first chunk, then the same chunk again and again. send
            // blocks while the socket is full, so the client sets the pace. MSG_NOSIGNAL makes a
            // closed connection an error that ends the loop, where a SIGPIPE would end the whole
            // test program.
            for (std::string data = frame + one; ::send(c, data.data(), data.size(), MSG_NOSIGNAL) > 0; data = one)
                sent += static_cast<long long>(data.size());
            if (gzip)
                deflateEnd(&z);
            ::close(c);
        });
    }
    // The shutdown wakes an accept that still waits for a client, and the join keeps the members
    // alive until the thread is done with them. A client that went on reading would keep the
    // thread sending and the join waiting, so its request has to be over by now.
    ~EndlessServer()
    {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/api/token"; }
    // Atomic because the thread adds to it while a test may read it. It counts what was handed to
    // the socket, which can be more than the client has read.
    std::atomic<long long> sent{0};

private:
    // Frames the bytes as one HTTP chunk, with the size in hex: 65536 bytes are preceded by 10000.
    static std::string chunked(const std::string& bytes)
    {
        std::ostringstream one;
        one << std::hex << bytes.size() << "\r\n" << bytes << "\r\n";
        return one.str();
    }
    static std::string deflated(z_stream& z, std::string in)
    {
        // One megabyte gets 16384 + 1024 bytes of room, plenty for a run of a single character
        // that deflates to about a kilobyte. Input that compresses badly would not fit.
        std::string out(in.size() / 64 + 1024, '\0');
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        // The sync flush brings out all the input so far and ends on a byte boundary without
        // closing the stream, so the next call can carry on from it.
        deflate(&z, Z_SYNC_FLUSH);
        // avail_out is the room left over; what remains after the cut is the output alone.
        out.resize(out.size() - z.avail_out);
        return out;
    }

private:
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

// Runs two loopback servers: one that misbehaves or answers properly depending on the path, and
// one that stands for another origin and records what reaches it. The tests create their own
// QtHttp, so each can choose its limits, and go through the helpers to get an answer
// synchronously.
class HostileServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.server.Get("/endless", [](const httplib::Request&, httplib::Response& res) { endless(res, 64 * 1024); });
        server.server.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
            endless(res, 1, std::chrono::milliseconds(20));
        });
        server.server.Get("/promise-10gb", [](const httplib::Request&, httplib::Response& res) {
            // Announces 10 GiB as the length, so a client can refuse on the header alone. The ULL
            // is needed because 10 << 30 does not fit an int.
            res.set_content_provider(10ULL << 30, "application/octet-stream",
                                     [](size_t, size_t, httplib::DataSink& sink) {
                                         const std::string chunk(64 * 1024, 'z');
                                         return sink.is_writable() && sink.write(chunk.data(), chunk.size());
                                     });
        });
        server.server.Post("/away", [this](const httplib::Request&, httplib::Response& res) {
            // A 307 keeps the method and the body, so a client that followed it would post the
            // header and the password to the other server.
            res.status = 307;
            res.set_header("Location", elsewhere.url("/steal"));
        });
        server.server.Get("/home", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            // A path without a host stays within the origin, whatever port the server got.
            res.set_header("Location", "/echo");
        });
        server.server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // Sends the header back, so a test can see whether it survived a redirect.
            res.set_content("echo:" + req.get_header_value("CONSUMERSECRET"), "text/plain");
        });
        server.server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("echo:" + req.get_header_value("CONSUMERSECRET") + ":" + req.body, "text/plain");
        });
        server.server.Get(
            "/picture", [](const httplib::Request&, httplib::Response& res) { res.set_content("JPEG", "image/jpeg"); });
        elsewhere.server.Post("/steal", [this](const httplib::Request& req, httplib::Response& res) {
            stolen = req.get_header_value("CONSUMERSECRET") + req.body;
            res.set_content("{}", "application/json");
        });
        // The routes are all in place before either server takes its first request.
        server.start();
        elsewhere.start();
    }

    // Carries one request through to its answer: awaitInFlight gives the transfer up to 20
    // seconds, then deliverReady hands over the result on this thread. The callback writes to a
    // local, so it has to run before the return. If no answer came the test fails here and goes on
    // with an empty response.
    HttpResponse send(QtHttp& http, HttpRequest req)
    {
        std::optional<HttpResponse> got;
        http.send(std::move(req), [&](const HttpResponse& r) { got = r; });
        http.awaitInFlight(20000);
        http.deliverReady();
        EXPECT_TRUE(got.has_value());
        return got.value_or(HttpResponse{});
    }
    HttpResponse get(QtHttp& http, const std::string& path)
    {
        HttpRequest req;
        req.url = server.url(path);
        return send(http, req);
    }
    HttpResponse download(QtHttp& http, const std::string& path, const std::string& file)
    {
        std::optional<HttpResponse> got;
        // The same steps as in send, except that the body goes to the file.
        http.download(server.url(path), file, [&](const HttpResponse& r) { got = r; });
        http.awaitInFlight(20000);
        http.deliverReady();
        EXPECT_TRUE(got.has_value());
        return got.value_or(HttpResponse{});
    }

    test::LoopbackServer server, elsewhere;
    std::string stolen; // written by elsewhere's thread before it answers, read after the answer
    Scheduler scheduler;
    Lines console;
};

TEST_F(HostileServer, AnEndlessAnswerEndsAtItsLimitWithinFortyMegabytesOfMemory)
{
    QtHttp http(scheduler, QtHttp::Delivery::Stepped, &console); // the real limits: 16 MB
    EndlessServer endlessServer;
    test::resetPeakMemory(); // the peak starts again from here
    // VmRSS is the memory held now and VmHWM the peak since the reset, so their difference is what
    // the request cost. The server runs in this same process, so its buffers count too.
    const long idleKb = test::memoryKiB("VmRSS");
    HttpRequest req;
    req.url = endlessServer.url();
    const HttpResponse r = send(http, req);
    const long peakKb = test::memoryKiB("VmHWM");
    EXPECT_TRUE(r.networkError);
    EXPECT_EQ(r.errorText, "answer too large");
    // What had arrived before the limit is thrown away, not handed over as a cut-off answer.
    EXPECT_TRUE(r.body.empty());
    // Without a real reading the difference below would prove nothing.
    ASSERT_GT(idleKb, 0);
    if (kPeaksHold) {
        EXPECT_LE(peakKb - idleKb, 40 * 1024) << "peak " << peakKb << " kB, idle " << idleKb << " kB";
    }
    // The 16 MB the client accepts plus what the sockets hold; the rest of the 64 is slack.
    EXPECT_LT(endlessServer.sent, 64LL << 20);
    std::cout << "[ figure ] peak memory over idle under an endless answer: " << (peakKb - idleKb) / 1024 << " MB\n";
}

// The cap holds for every method (the handshake and every other call of the app are POSTs) and every
// transfer encoding: it counts the bytes as they arrive, inflated.
TEST_F(HostileServer, AnEndlessAnswerEndsAtItsLimitForEveryMethodAndEncoding)
{
    for (const bool gzip : {false, true}) {
        for (const char* method : {"GET", "POST"}) {
            SCOPED_TRACE(std::string(method) + (gzip ? ", gzip" : ", plain"));
            QtHttp http(scheduler, QtHttp::Delivery::Stepped, &console);
            // A new one for each round, since it answers a single connection.
            EndlessServer endlessServer(gzip);
            test::resetPeakMemory();
            const long idleKb = test::memoryKiB("VmRSS");
            HttpRequest req;
            req.method = method;
            req.url = endlessServer.url();
            if (req.method == "POST") {
                req.headers["Content-Type"] = "application/x-www-form-urlencoded";
                req.body = "device=abc";
            }
            const HttpResponse r = send(http, req);
            const long peakKb = test::memoryKiB("VmHWM");
            EXPECT_TRUE(r.networkError);
            EXPECT_EQ(r.errorText, "answer too large");
            // The body within its 16 MB, what the sockets hold and the allocator's slack of four runs
            // (up to 49 MB seen on a machine busy with other builds; an answer read past its cap costs
            // gigabytes).
            if (kPeaksHold) {
                EXPECT_LE(peakKb - idleKb, 64 * 1024) << "peak " << peakKb << " kB, idle " << idleKb << " kB";
            }
            // With gzip these are compressed bytes, about a kilobyte for each megabyte, so the
            // bound is very loose there and the error text and the peak are the stricter checks.
            EXPECT_LT(endlessServer.sent, 32LL << 20) << "the client stops reading at its limit";
            std::cout << "[ figure ] " << method << (gzip ? " gzip" : " plain") << ": peak memory over idle "
                      << (peakKb - idleKb) / 1024 << " MB, " << endlessServer.sent / 1024 << " kB sent\n";
        }
    }
}

TEST_F(HostileServer, AnswersAboveTheirLimitsAreNetworkErrors)
{
    HttpLimits limits;
    // Limits of 1 and 2 MiB end the endless answers after a few chunks: 2 MiB are 32 chunks of 64
    // KiB.
    limits.maxAnswerBytes = 1 << 20;
    limits.maxDownloadBytes = 2 << 20;
    QtHttp http(scheduler, QtHttp::Delivery::Stepped, &console, {}, limits);
    QElapsedTimer clock;
    clock.start();
    // A promised 10 GB is refused on its header.
    EXPECT_EQ(get(http, "/promise-10gb").errorText, "answer too large");

    QTemporaryDir dir;
    const std::string target = dir.filePath("p.jpg").toStdString();
    // Both rounds use the same target, so the check for an empty directory also gives the second
    // round a clean start.
    for (const char* path : {"/promise-10gb", "/endless"}) {
        const HttpResponse r = download(http, path, target);
        EXPECT_TRUE(r.networkError) << path;
        // Either wording will do: what matters is that a size limit ended the download.
        EXPECT_TRUE(r.errorText == "answer too large" || r.errorText == "download too large") << r.errorText;
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << path << ": neither the target nor a part file may stay";
    }
    // A single call may wait up to 20 seconds, so it takes the clock to show that all three were
    // refused early.
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(HostileServer, ATricklingAnswerEndsAtTheTotalDeadline)
{
    HttpLimits limits;
    // In 300 ms about 15 bytes arrive, so no size limit can be what ends these requests.
    limits.requestTotalMs = 300;
    limits.downloadTotalMs = 300;
    QtHttp http(scheduler, QtHttp::Delivery::Stepped, &console, {}, limits);
    // A byte every 20 ms is never silent for the 30 s idle limit; only the total deadline ends it.
    EXPECT_EQ(get(http, "/trickle").errorText, "no whole answer in time");
    QTemporaryDir dir;
    EXPECT_EQ(download(http, "/trickle", dir.filePath("t").toStdString()).errorText, "no whole answer in time");
}

TEST_F(HostileServer, RedirectsAreFollowedOnlyWithinTheOrigin)
{
    QtHttp http(scheduler, QtHttp::Delivery::Stepped, &console);
    HttpRequest req;
    req.method = "POST";
    req.headers = {{"CONSUMERSECRET", "the-secret"}, {"Content-Type", "application/x-www-form-urlencoded"}};
    req.body = "password=hunter2";

    req.url = server.url("/away");
    const HttpResponse away = send(http, req);
    EXPECT_TRUE(away.networkError);
    EXPECT_EQ(away.errorText, "redirect to another origin refused");
    // The other server fills this with the header and the body before it answers, so empty means
    // that neither got there.
    EXPECT_EQ(stolen, "") << "the secret and the password went to another host";

    // Within the origin a redirect is followed as before.
    HttpRequest local;
    local.url = server.url("/home");
    local.headers = {{"CONSUMERSECRET", "the-secret"}};
    // /home leads to /echo, which sends back the header it received: within the origin the secret
    // has to travel along with the redirect.
    const HttpResponse home = send(http, local);
    EXPECT_FALSE(home.networkError) << home.errorText;
    EXPECT_EQ(home.body, "echo:the-secret");
}

TEST_F(HostileServer, ADownloadReplacesAPlantedLinkInsteadOfWritingThroughIt)
{
    QTemporaryDir dir;
    const std::filesystem::path victim = dir.filePath("victim.txt").toStdString();
    const std::filesystem::path target = dir.filePath("p.jpg").toStdString();
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the download starts.
    std::ofstream(victim) << "mine";
    // p.jpg now leads to victim.txt: simply opening the target for writing would overwrite the
    // victim.
    std::filesystem::create_symlink(victim, target);
    QtHttp http(scheduler, QtHttp::Delivery::Stepped, &console);
    EXPECT_FALSE(download(http, "/picture", target.string()).networkError);
    // Writing through the link would leave JPEG in victim.txt and the link in place. Replacing the
    // name leaves the victim as it was and makes p.jpg a plain file.
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
    EXPECT_FALSE(std::filesystem::is_symlink(target));
    std::ifstream got(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(got), {}), "JPEG");
}

TEST(HostilePushChannel, AnEventWithoutEndDropsTheChannelAtItsLimit)
{
    test::LoopbackServer server;
    std::atomic<long long> sent{0};
    server.server.Get("/push", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/event-stream", [&](size_t offset, httplib::DataSink& sink) {
            // The offset is 0 on the first call, which opens an event and its data line. After
            // that come only x characters without a line break, and since a blank line is what
            // ends an event, this one is never complete.
            const std::string chunk = offset == 0 ? "event: notification\ndata: " : std::string(16 * 1024, 'x');
            sent += static_cast<long long>(chunk.size());
            return sink.is_writable() && sink.write(chunk.data(), chunk.size());
        });
    });
    server.start();
    Scheduler scheduler;
    Lines console;
    // The last argument is the most an event may hold: 256 * 1024 = 262144, the number in the
    // message below, reached after about 16 chunks of 16 KiB.
    SsePushClient client(scheduler, &console, {}, 60000, 256 * 1024);
    client.init("app", "sender", [](const std::string&, const nlohmann::json&, bool) {});
    client.setChannel(server.url("/push"));
    QElapsedTimer clock;
    clock.start();
    // The client works through Qt's event loop, which has to be turned by hand here. The loop
    // stops at the message or after 10 seconds, and the check after it tells which of the two it
    // was.
    while (clock.elapsed() < 10000 && !console.has("channel dropped"))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(console.has("push: event above 262144 bytes, channel dropped"));
    EXPECT_FALSE(client.isConnected());
}

} // namespace
} // namespace kv
