// The window's network before and after the network module is loaded: what the app sends early is kept
// and handed over in order, a missing module fails requests the way a dead network does, and the module
// itself carries real requests.

#include "platform/qt/deferredNetwork.h"

#include "loopbackServer.h"
#include "platform/core/scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Drives DeferredHttp and DeferredPush through the two states they have: before attach, when calls
// are kept, and after it, when calls go to the attached client or, with null, come to nothing. The
// recording clients turn each call into a line of a log owned by the test, so one vector shows
// both content and order. Answers do not arrive by themselves: the test has to run what was posted
// to the scheduler, and with the real module Qt's events as well.
struct RecordingHttp : Http {
    // A reference, because attach takes the recorder over and the test still has to read the log
    // afterwards.
    std::vector<std::string>& log;
    explicit RecordingHttp(std::vector<std::string>& l) : log(l) {}
    void send(HttpRequest request, Completion) override { log.push_back(request.method + " " + request.url); }
    void download(const std::string& url, const std::string& path, Completion) override
    {
        log.push_back("download " + url + " > " + path);
    }
    // Differs from the two requests kept and the three sent in the test, so reading 7 proves that
    // the question was passed on.
    [[nodiscard]] int inFlight() const override { return 7; }
};

struct RecordingPush : Push {
    std::vector<std::string>& log;
    explicit RecordingPush(std::vector<std::string>& l) : log(l) {}
    void init(const std::string& appId, const std::string&, Received) override { log.push_back("init " + appId); }
    void setIdsAvailable(IdsAvailable) override { log.push_back("ids"); }
    void sendTag(const std::string& key, const std::string& value) override
    {
        log.push_back("tag " + key + "=" + value);
    }
    void setChannel(const std::string& url) override { log.push_back("channel " + url); }
    void setChannelHeaders(std::map<std::string, std::string> headers) override
    {
        // Only the number of headers is logged: one pair gives "headers 1".
        log.push_back("headers " + std::to_string(headers.size()));
    }
};

HttpRequest request(std::string method, std::string url)
{
    HttpRequest r;
    r.method = std::move(method);
    r.url = std::move(url);
    return r;
}

TEST(DeferredNetwork, KeepsEveryCallUntilAttachedAndHandsThemOverInOrder)
{
    Scheduler scheduler;
    std::vector<std::string> log;
    DeferredHttp http(eventThreadOf(scheduler));
    http.send(request("POST", "/token"), nullptr);
    http.download("/photo.jpg", "/tmp/p.jpg", nullptr);
    EXPECT_EQ(http.inFlight(), 2) << "a kept request is in flight for whoever waits on it";
    http.attach(std::make_unique<RecordingHttp>(log));
    // Sent after the hand-over, so it must come last in the log; that holds only if attach passed
    // on the kept calls before returning.
    http.send(request("GET", "/meta"), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"POST /token", "download /photo.jpg > /tmp/p.jpg", "GET /meta"}));
    EXPECT_EQ(http.inFlight(), 7) << "after the hand-over the real client counts";

    log.clear();
    DeferredPush push;
    push.init("app", "sender", nullptr);
    push.setIdsAvailable(nullptr);
    push.setChannelHeaders({{"a", "1"}});
    push.setChannel("/push");
    push.attach(std::make_unique<RecordingPush>(log));
    push.sendTag("role", "student");
    EXPECT_EQ(log, (std::vector<std::string>{"init app", "ids", "headers 1", "channel /push", "tag role=student"}));
}

TEST(DeferredNetwork, WithoutTheModuleEveryRequestFailsLaterAsANetworkError)
{
    Scheduler scheduler;
    DeferredHttp http(eventThreadOf(scheduler));
    std::vector<HttpResponse> answers;
    // One request is sent before the missing module is known and one after; both must fail in the
    // same way.
    http.send(request("POST", "/token"), [&](const HttpResponse& r) { answers.push_back(r); });
    http.attach(nullptr);
    http.download("/photo.jpg", "/tmp/p.jpg", [&](const HttpResponse& r) { answers.push_back(r); });
    EXPECT_TRUE(answers.empty()) << "never inside the call that sent it";
    // A failed request still counts until its completion has run, so the count is 2 here and 0
    // after runPosted.
    EXPECT_EQ(http.inFlight(), 2);
    scheduler.runPosted();
    ASSERT_EQ(answers.size(), 2u);
    for (const auto& a : answers)
        EXPECT_TRUE(a.networkError);
    EXPECT_EQ(http.inFlight(), 0);

    DeferredPush push;
    push.attach(nullptr);
    push.setChannel("/push"); // dropped, nothing to crash on
}

TEST(DeferredNetwork, TheModuleCarriesARequestKeptBeforeItWasLoaded)
{
    test::LoopbackServer server;
    // The prefix shows that the server answered and the rest that the body survived being kept:
    // "early" comes back as "answer:early".
    server.server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("answer:" + req.body, "text/plain");
    });
    server.start();

    Scheduler scheduler;
    const NetworkSetup setup{eventThreadOf(scheduler), nullptr, {}, {}};
    DeferredHttp http(setup.thread);
    DeferredPush push;
    std::optional<HttpResponse> answer;
    HttpRequest r = request("POST", server.url("/echo"));
    r.body = "early";
    // Sent before the module is loaded, so this request has to pass through the queue.
    http.send(std::move(r), [&](const HttpResponse& a) { answer = a; });
    loadNetworkModule(setup, http, push);
    ASSERT_TRUE(http.attached());

    QElapsedTimer clock;
    clock.start();
    // Two things are driven in turn: Qt's events, and the work posted to the scheduler. The loop
    // ends at the answer or after 10 s, and the ASSERT below tells the two apart.
    while (!answer && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        scheduler.runPosted();
    }
    ASSERT_TRUE(answer) << "no answer through the module";
    EXPECT_FALSE(answer->networkError) << answer->errorText;
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "answer:early");
}

} // namespace
} // namespace kv
