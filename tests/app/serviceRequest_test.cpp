// The request helper every screen sends with: what happens to the indicator and to each kind of answer.

#include "app/serviceRequest.h"
#include "tests/support/appHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

namespace kv::test {
namespace {

// Runs ServiceRequest inside a started AppHarness. A test sets the canned answer for a path, sends
// a request, steps the harness clock with advance() and then checks which handler ran, the alerts,
// the console and the indicator. What is checked between send() and advance() is the state with
// the request still in flight. Each test gets a harness of its own from SetUp, so answers and
// recorded requests do not carry over.
class ServiceRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HarnessOptions o;
        o.handshake = loggedOut();
        m_app = std::make_unique<AppHarness>(o);
        m_app->start();
        m_app->advance(100);
    }
    AppHarness& app() { return *m_app; }
    // A state without an "activity" entry reads as off, so a false here says little alone; the
    // first test also expects a true while its request is in flight.
    bool indicatorOn() { return app().state().value("activity", false); }
    // Compares whole lines: one that merely contains the text does not count.
    bool consoleHas(const std::string& line)
    {
        const auto lines = app().consoleLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

private:
    std::unique_ptr<AppHarness> m_app;
};

TEST_F(ServiceRequestTest, EachKindOfAnswerGoesToItsHandler)
{
    // The HTTP status does not pick the handler. "no envelope" and "404" both arrive with 200 and
    // still go to onOther, because neither body carries a status of 1 or 0.
    struct Case {
        const char* what;
        CannedAnswer answer;
        const char* handled; // which handler ran
    } cases[] = {
        {"accepted", {200, R"({"status":1,"message":"Tamam"})"}, "success"},
        {"accepted, status as text", {200, R"({"status":"1"})"}, "success"},
        {"refused", {200, R"({"status":0,"errors":["Şifre yanlış"]})"}, "refusal"},
        {"no envelope", {200, R"({"data":[]})"}, "other"},
        {"not JSON", {502, "<html>Bad gateway</html>"}, "other"},
        {"an empty result", {200, "404"}, "other"},
    };
    for (const Case& c : cases) {
        app().service().answer("probe", [&](const RecordedRequest&) { return c.answer; });
        // The handlers append instead of assigning, so a second one running shows up:
        // "successother" is not equal to "success".
        std::string handled;
        ServiceRequest::post("probe", {{"a", "1"}})
            .onSuccess([&](const ServiceAnswer&) { handled += "success"; })
            .onRefusal([&](const ServiceAnswer&) { handled += "refusal"; })
            .onOther([&](const ServiceAnswer&) { handled += "other"; })
            .send();
        EXPECT_TRUE(indicatorOn()) << c.what;
        app().advance(50);
        EXPECT_EQ(handled, c.handled) << c.what;
        EXPECT_FALSE(indicatorOn()) << c.what;
    }
    // The last row's request, read back to see that the form field given to post() reached the
    // service.
    EXPECT_EQ(app().requests("probe").back().formValue("a"), "1");
}

TEST_F(ServiceRequestTest, ARefusalWithoutHandlerShowsTheFirstErrorUnderItsTitle)
{
    app().service().answer("probe", nlohmann::json{{"status", 0}, {"errors", {"Önce bu", "sonra bu"}}});
    // One after the other: two requests in flight complete in the order their answers happen to arrive.
    ServiceRequest::get("probe").send();
    app().advance(50);
    ServiceRequest::get("probe").refusalTitle("Hata").send();
    app().advance(50);
    const auto alerts = app().alerts();
    // Neither alert has been pressed, so both are still listed, oldest first. The test has to stop
    // here on another count, since the lines below index both.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0]["title"], "Uyarı");
    EXPECT_EQ(alerts[0]["message"], "Önce bu");
    EXPECT_EQ(alerts[1]["title"], "Hata");
    EXPECT_EQ(alerts[0]["buttons"], nlohmann::json({"Tamam"}));
}

TEST_F(ServiceRequestTest, NetworkErrorGoesToTheConsoleAndItsHandlerOnly)
{
    app().service().setReachable(false);
    bool other = false, network = false;
    ServiceRequest::get("probe")
        .named("deneme")
        .onOther([&](const ServiceAnswer&) { other = true; })
        .onNetworkError([&] { network = true; })
        .send();
    app().advance(50);
    EXPECT_TRUE(network);
    EXPECT_FALSE(other);
    EXPECT_FALSE(indicatorOn());
    // The text given to named() opens the console line.
    EXPECT_TRUE(consoleHas("deneme: ağ hatası"));
    EXPECT_TRUE(app().alerts().empty());
}

TEST_F(ServiceRequestTest, NothingRunsForAGoneOwnerButTheIndicatorStillGoesOff)
{
    // A refusal is used because it leaves a trace even without a handler: the default alert, which
    // the second request below would show.
    app().service().answer("probe", nlohmann::json{{"status", 0}, {"errors", {"görünmemeli"}}});
    bool ran = false;
    auto owner = std::make_unique<LifeGuard>();
    ServiceRequest::get("probe").guardedBy(*owner).onRefusal([&](const ServiceAnswer&) { ran = true; }).send();
    ServiceRequest::get("probe").guardedBy(*owner).send(); // the default alert is not shown either
    // Stays false to the end, so the third request is dropped by its condition and not by the
    // owner.
    bool wanted = false;
    ServiceRequest::get("probe")
        .onlyWhile([&] { return wanted; })
        .onRefusal([&](const ServiceAnswer&) { ran = true; })
        .send();
    // The owner goes after the requests are sent and before the clock moves, so the answers find
    // it already gone.
    owner.reset();
    app().advance(50);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(app().alerts().empty());
    EXPECT_FALSE(indicatorOn());
}

TEST_F(ServiceRequestTest, WithoutIndicatorLeavesItAlone)
{
    app().service().answer("probe", nlohmann::json{{"status", 1}});
    bool done = false;
    ServiceRequest::get("probe").withoutIndicator().onSuccess([&](const ServiceAnswer&) { done = true; }).send();
    // Looked at while the request is in flight, the moment at which an ordinary request has the
    // indicator on.
    EXPECT_FALSE(indicatorOn());
    app().advance(50);
    // Shows that the answer did arrive, so the check above was made on a request that really ran.
    EXPECT_TRUE(done);
}

// A keyed upload sent again after its answer was lost carries the same key, so the service can tell it from
// a new one; other content, or the same sent after the service took it, carries a new key.
TEST_F(ServiceRequestTest, AKeyedUploadKeepsItsKeyForTheSameContentUntilTheServiceTakesIt)
{
    const std::string file = (app().tempDir() / "kayit.wav").string();
    {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // an upload reads the file.
        std::ofstream(file, std::ios::binary) << "RIFF....WAVE";
    }
    CannedAnswer lost;
    lost.body = R"({"status":1,"message":"Alındı"})";
    lost.dropConnection = true; // the service took it; its answer never arrived
    const CannedAnswer taken{200, R"({"status":1,"message":"Alındı"})"};
    const CannedAnswer refused{200, R"({"status":0,"errors":["Olmadı"]})"};
    // One key object for all five sends below; what it remembers from one send decides the header
    // of the next.
    const auto key = std::make_shared<RequestKey>();
    // Sends one upload and returns the key it carried, or an empty string if the header was
    // absent. Only the note varies the content, as the file stays the same. The clock is stepped
    // before the return, so each answer or loss is dealt with before the next send.
    const auto send = [&](const CannedAnswer& answer, const std::string& note) {
        app().service().answer("probe/upload", [answer](const RecordedRequest&) { return answer; });
        MultipartBody body; // a boundary of its own each time, as every press builds
        body.addFile("answerSound", file, "sound/wav", "kayit.wav").addField("content", note);
        ServiceRequest::upload("probe/upload", std::move(body))
            .keyedBy(key)
            .onRefusal([](const ServiceAnswer&) {})
            .send();
        app().advance(50);
        return app().requests("probe/upload").back().header("Idempotency-Key").value_or("");
    };
    const std::string first = send(lost, "not");
    // Rules out the empty string as well, with which the two equalities below would hold without
    // any key being sent.
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(send(refused, "not"), first) << "sent again after a lost answer";
    EXPECT_EQ(send(taken, "not"), first) << "a refusal is not taken: the same key";
    const std::string next = send(taken, "not");
    EXPECT_NE(next, first) << "the same content sent after it was taken is new";
    EXPECT_NE(send(taken, "başka not"), next) << "other content";
}

} // namespace
} // namespace kv::test
