// Virtual time: frame steps, timers, and network answers awaited at step boundaries, through a real
// loopback server and the real HTTP client.

#include "demoFixture.h"

#include "platform/display/shapes.h"
#include "platform/display/tween.h"

#include <httplib.h>

#include <atomic>
#include <fstream>
#include <thread>

using nlohmann::json;

namespace kv::demo {
namespace {

// Checks what runs at which virtual time when the clock is moved by advance commands. Timers,
// frame listeners and tweens depend on that clock alone, while HTTP answers and channel pushes
// come from real servers on loopback threads and are handed over at steps. Most set-up happens in
// the function given to DemoRun, which runs during start-up, so that the first step can be
// observed. Servers are declared before the run that uses them.
TEST(VirtualTime, StartUpRunsWhatIsDueNowAndStepsAreFrames)
{
    std::vector<std::string> seen;
    int frames = 0;
    DemoRun run(720, 1280, [&] {
        Scheduler& s = platform().scheduler;
        s.after(0, [&] { seen.push_back("due at start"); });
        s.after(100, [&] { seen.push_back("100@" + std::to_string(static_cast<int>(platform().scheduler.now()))); });
        s.after(50, [&] { seen.push_back("50@" + std::to_string(static_cast<int>(platform().scheduler.now()))); });
        s.addFrameListener([&](double) { ++frames; });
    });
    EXPECT_EQ(seen, std::vector<std::string>{"due at start"});
    EXPECT_EQ(frames, 1);

    EXPECT_EQ(run.ok({{"cmd", "advance"}, {"ms", 1000}})["now"], 1000);
    // Start-up counts as one frame, and 1000 ms at 60 frames a second add 60.
    EXPECT_EQ(frames, 1 + 60);
    // Timers run in order of due time, not of registration: the one for 50 ms was added last.
    EXPECT_EQ(seen, (std::vector<std::string>{"due at start", "50@50", "100@100"}));

    // An advance of 0 leaves the clock alone but still makes one step, which takes the count from
    // 61 to 62.
    EXPECT_EQ(run.ok({{"cmd", "advance"}, {"ms", 0}})["now"], 1000);
    EXPECT_EQ(frames, 62);
    EXPECT_EQ(run.ok({{"cmd", "advance"}, {"ms", 10}})["now"], 1010); // a short advance is one step
    EXPECT_EQ(frames, 63);
    EXPECT_EQ(run.send({{"cmd", "advance"}, {"ms", -5}})["ok"], false);
}

TEST(VirtualTime, TweenEndCallbackRunsAtItsVirtualTime)
{
    double endedAt = -1;
    DemoRun run(720, 1280, [&] {
        auto* box = platform().stage->add<RectShape>(10, 10);
        TweenSpec setup;
        setup.x = 500;
        setup.time = 250;
        setup.delay = 100;
        setup.onComplete = [&] { endedAt = platform().scheduler.now(); };
        Tweens::to(box, setup);
    });
    // The tween is due at 350 ms, 100 of delay plus 250 of movement. This stops 10 ms before that,
    // and the next advance goes to 380.
    run.ok({{"cmd", "advance"}, {"ms", 340}});
    EXPECT_LT(endedAt, 0);
    run.ok({{"cmd", "advance"}, {"ms", 40}});
    EXPECT_GE(endedAt, 350);
    // The callback may come with the first frame after the due time, hence the allowance of one
    // frame.
    EXPECT_LE(endedAt, 350 + 1000.0 / 60);
}

class LoopbackServer {
public:
    LoopbackServer()
    {
        m_server.Get("/ping",
                     [](const httplib::Request&, httplib::Response& res) { res.set_content("pong", "text/plain"); });
        m_server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1200)); // a mute link, for a while
            res.set_content("late", "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer()
    {
        m_server.stop();
        m_thread.join();
    }
    [[nodiscard]] std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

TEST(VirtualTime, AnswersArriveAtTheStepAfterTheRequestWasSent)
{
    LoopbackServer server;
    std::vector<std::string> order;
    DemoRun run(720, 1280, [&] {
        platform().http->send({"GET", server.url("/ping"), {}, {}}, [&](const HttpResponse& r) {
            order.push_back("answer " + r.body + "@" + std::to_string(static_cast<int>(platform().scheduler.now())));
        });
        platform().scheduler.after(0, [&] { order.push_back("timer"); });
    });
    // Start-up does not wait for the network.
    EXPECT_EQ(order, std::vector<std::string>{"timer"});
    // Even a step of 0 ms waits for the request that was sent at start-up, so the answer arrives
    // while the clock still shows 0.
    run.ok({{"cmd", "advance"}, {"ms", 0}});
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "answer pong@0"}));

    // A request sent by a timer in a step is awaited at the next step, before that step's timers.
    order.clear();
    Platform& p = run.platform();
    p.scheduler.after(10, [&] {
        order.push_back("send");
        p.http->send({"GET", server.url("/ping"), {}, {}}, [&](const HttpResponse&) { order.push_back("answer"); });
    });
    p.scheduler.after(20, [&] { order.push_back("timer 20"); });
    // One step to 16 ms: the timer for 10 is due and sends, the one for 20 isn't due yet.
    run.ok({{"cmd", "advance"}, {"ms", 16}});
    EXPECT_EQ(order, std::vector<std::string>{"send"});
    run.ok({{"cmd", "advance"}, {"ms", 16}});
    // In the step to 32 ms both the answer and the timer for 20 are ready, and the answer must be
    // delivered first.
    EXPECT_EQ(order, (std::vector<std::string>{"send", "answer", "timer 20"}));
}

// At the real clock's pace no step waits for an answer: a timer due while a request is unanswered runs at
// its time, as on a phone, and the answer is delivered at the step after it arrived.
TEST(VirtualTime, AtTheRealClocksPaceTimersRunWhileARequestIsUnanswered)
{
    LoopbackServer server;
    std::vector<std::string> order;
    DemoRun run(720, 1280, [] {});
    Platform& p = run.platform();
    const auto at = [&] { return std::to_string(static_cast<int>(p.scheduler.now() / 100) * 100); };
    p.http->send({"GET", server.url("/slow"), {}, {}},
                 [&](const HttpResponse& r) { order.push_back(r.body + "@" + at()); });
    p.scheduler.after(500, [&] { order.push_back("timer@" + at()); });
    const auto started = std::chrono::steady_clock::now();
    const double now = run.ok({{"cmd", "advance"}, {"ms", 800}, {"realTime", true}})["now"];
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(now, 800);
    EXPECT_GE(took, std::chrono::milliseconds(800)) << "no faster than the real clock";
    EXPECT_EQ(order, std::vector<std::string>{"timer@500"}) << "the request is still in flight";
    run.ok({{"cmd", "advance"}, {"ms", 1000}, {"realTime", true}});
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[1].substr(0, 5), "late@");
    const int answeredAt = std::stoi(order[1].substr(5));
    EXPECT_GE(answeredAt, 1100) << "the answer came 1200 ms after it was asked, on both clocks";
    EXPECT_LE(answeredAt, 1800);
}

bool libraryMapped(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(name) != std::string::npos)
            return true;
    return false;
}

TEST(VirtualTime, QtNetworkIsLoadedWithTheFirstRequestNotAtStart)
{
    if (libraryMapped("libQt6Network"))
        GTEST_SKIP() << "an earlier test in this process loaded the network module";
    LoopbackServer server;
    DemoRun run;
    run.ok({{"cmd", "advance"}, {"ms", 100}});
    EXPECT_FALSE(libraryMapped("libQt6Network"));

    std::string body;
    run.platform().http->send({"GET", server.url("/ping"), {}, {}}, [&](const HttpResponse& r) { body = r.body; });
    run.ok({{"cmd", "advance"}, {"ms", 0}});
    EXPECT_EQ(body, "pong");
    EXPECT_TRUE(libraryMapped("libQt6Network"));
}

// Each answer sends the next request from inside its own callback. If a step also waited for
// requests sent while it handed out answers, it would never finish.
TEST(VirtualTime, AnImmediateResendLoopCostsOneRoundTripPerFrame)
{
    LoopbackServer server;
    int answers = 0;
    std::function<void()> again;
    DemoRun run(720, 1280, [&] {
        again = [&] {
            platform().http->send({"GET", server.url("/ping"), {}, {}}, [&](const HttpResponse& r) {
                if (!r.networkError)
                    ++answers;
                again();
            });
        };
        again();
    });
    run.ok({{"cmd", "advance"}, {"ms", 500}}); // 30 steps
    // Start-up sends the first request without waiting for it, so the 30 steps bring 30 answers,
    // not 31.
    EXPECT_EQ(answers, 30);
}

TEST(VirtualTime, ARefusedConnectionCompletesAsANetworkError)
{
    int port = 0;
    {
        LoopbackServer gone; // a port that was just free and now refuses
        // url("") is the fixed beginning plus the port, so cutting that beginning off leaves the
        // number. The server stops at the end of this block.
        port = std::stoi(gone.url("").substr(std::string("http://127.0.0.1:").size()));
    }
    std::optional<HttpResponse> response;
    DemoRun run(720, 1280, [&] {
        platform().http->send({"GET", "http://127.0.0.1:" + std::to_string(port) + "/x", {}, {}},
                              [&](const HttpResponse& r) { response = r; });
    });
    run.ok({{"cmd", "advance"}, {"ms", 0}});
    // A refused connection still has to call back within the step; the flag in the response tells
    // it from a real answer.
    ASSERT_TRUE(response);
    EXPECT_TRUE(response->networkError);
}

} // namespace
} // namespace kv::demo

namespace kv::demo {
namespace {

// The development push channel: a tiny server-sent-events stream on loopback.
TEST(VirtualTime, ChannelPushesArriveAtStepBoundaries)
{
    httplib::Server server;
    server.Get("/push", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/event-stream", [](size_t, httplib::DataSink& sink) {
            static const std::string events =
                "event: ids\ndata: {\"userId\":\"player-9\",\"pushToken\":\"t\"}\n\n"
                "event: notification\ndata: {\"message\":\"Cevap\",\"additionalData\":{\"questionID\":\"5\"}}\n\n";
            sink.write(events.data(), events.size());
            // The stream stays open for another 50 ms after both events are written, then ends.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            sink.done();
            return true;
        });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    // Only EXPECT checks follow from here. An ASSERT would return early and skip the join, and
    // destroying a thread that is still joinable ends the program.
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::string user;
    std::vector<std::string> messages;
    DemoRun run(720, 1280, [&] {
        platform().push->init("app", "sender", [&](const std::string& m, const json& data, bool active) {
            messages.push_back(m + ":" + data.value("questionID", "") + (active ? ":active" : ""));
        });
        platform().push->setIdsAvailable([&](const std::string& u, const std::optional<std::string>&) { user = u; });
        platform().push->setChannel("http://127.0.0.1:" + std::to_string(port) + "/push");
    });
    // Real time passes between steps here, as it does while a test talks to a running client.
    for (int i = 0; i < 300 && messages.empty(); ++i) {
        run.ok({{"cmd", "advance"}, {"ms", 0}});
        // Up to 300 rounds of 10 ms give the stream about three seconds of real time, while
        // virtual time stays at 0.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The ids event comes first in the stream, so the user must be known by the time the first
    // message ends the loop.
    EXPECT_EQ(user, "player-9");
    EXPECT_EQ(messages, std::vector<std::string>{"Cevap:5:active"});
    // The backend with its channel goes while the server is still up; then stop() lets the thread
    // return so that the join can finish.
    run.backend.reset();
    server.stop();
    thread.join();
}

// A service that refuses the channel is asked again after 3 s, then after twice as long each time, up
// to a minute; the waits are on virtual time.
TEST(VirtualTime, ARefusedChannelIsAskedAgainLessAndLessOften)
{
    httplib::Server server;
    std::atomic<int> attempts = 0;
    server.Get("/push", [&](const httplib::Request&, httplib::Response& res) {
        ++attempts;
        res.status = 503;
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    DemoRun run(720, 1280, [&] { platform().push->setChannel("http://127.0.0.1:" + std::to_string(port) + "/push"); });
    // Asked at 0, 3, 9, 21, 45, 93, 153 and 213 s; every 3 s that would be 72 times by the end. Counted
    // between the attempts, so a busy machine that answers a little late moves no count.
    const struct {
        double seconds;
        int attempts;
    } counts[] = {{1.5, 1}, {6, 2}, {15, 3}, {33, 4}, {69, 5}, {123, 6}, {183, 7}, {240, 8}};
    int seen = 0;
    for (const auto& c : counts) {
        while (run.platform().scheduler.now() < c.seconds * 1000) {
            run.ok({{"cmd", "advance"}, {"ms", 100}});
            // Real time passes too, for the refusal to come back over loopback; once an attempt is seen,
            // its refusal comes back before virtual time moves on, however busy the machine.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (int i = 0; seen < attempts && i < 50; ++i) {
                run.ok({{"cmd", "advance"}, {"ms", 0}});
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            seen = attempts;
        }
        EXPECT_EQ(attempts, c.attempts) << "by " << c.seconds << " s";
    }
    run.backend.reset();
    server.stop();
    thread.join();
}

} // namespace
} // namespace kv::demo
