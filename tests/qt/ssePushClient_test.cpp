/*
 * Runs the push client against an HTTP server on the loopback interface and checks what reaches
 * its callbacks. The request handler writes an event stream, the client reads it while Qt's event
 * loop is pumped, and the scheduler then delivers the parsed results. A test must therefore drive
 * both: without processEvents nothing is read, and without advanceTo neither the callbacks nor the
 * reconnect get their turn.
 */
#include "platform/qt/ssePushClient.h"

#include "loopbackServer.h"
#include "platform/core/scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>

namespace kv {
namespace {

TEST(SsePushClient, DeliversIdsAndNotificationsAndReconnectsWithThePlayerId)
{
    test::LoopbackServer server;
    std::mutex mutex;
    std::vector<std::string> queries;
    std::vector<std::string> accepts;
    // The handler runs on a server thread while the test thread polls the same vectors, so both
    // take the mutex. The connection number is read under that lock, which gives each request its
    // own.
    server.server.Get("/push", [&](const httplib::Request& req, httplib::Response& res) {
        int connection;
        {
            std::lock_guard lock(mutex);
            queries.push_back(req.has_param("playerId") ? req.get_param_value("playerId") : "");
            accepts.push_back(req.get_header_value("Accept"));
            connection = static_cast<int>(queries.size());
        }
        // Later connections carry just a comment line, so however often the client reconnects, the
        // counts of ids and notifications stay at one.
        if (connection > 1) {
            res.set_content(": ping\n\n", "text/event-stream");
            return;
        }
        res.set_chunked_content_provider("text/event-stream", [](size_t, httplib::DataSink& sink) {
            // The last event splits its JSON over two data lines, which the client must join
            // before parsing. The malformed one before it uses CRLF line ends.
            const std::string events =
                "event: ids\ndata: {\"userId\":\"player-7\",\"pushToken\":\"tok-1\"}\n\n"
                ": ping\n\n"
                "event: notification\r\ndata: not json\r\n\r\n"
                "event: notification\n"
                "data: {\"message\":\"Sorunuz cevaplandı\",\n"
                "data: \"additionalData\":{\"gotoPage\":\"question\",\"questionID\":\"42\"}}\n\n";
            sink.write(events.data(), events.size());
            sink.done();
            return true;
        });
    });
    server.start();

    Scheduler scheduler;
    SsePushClient client(scheduler, nullptr, {}, 100);
    std::vector<std::pair<std::string, std::optional<std::string>>> ids;
    std::vector<std::tuple<std::string, nlohmann::json, bool>> received;
    client.init("app", "sender", [&](const std::string& m, const nlohmann::json& d, bool active) {
        received.emplace_back(m, d, active);
    });
    client.setIdsAvailable(
        [&](const std::string& id, const std::optional<std::string>& token) { ids.emplace_back(id, token); });
    client.setChannel(server.url("/push"));

    QElapsedTimer clock;
    clock.start();
    auto connections = [&] {
        std::lock_guard lock(mutex);
        return queries.size();
    };
    while (clock.elapsed() < 5000 && (connections() < 2 || received.empty())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Callbacks wait for the event thread's turn, like every other delivery; the reconnect waits on
        // the app's clock.
        scheduler.advanceTo(static_cast<double>(clock.elapsed()));
    }
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0].first, "player-7");
    EXPECT_EQ(ids[0].second, std::optional<std::string>("tok-1"));
    ASSERT_EQ(received.size(), 1u) << "the malformed event is dropped, the good one delivered";
    EXPECT_EQ(std::get<0>(received[0]), "Sorunuz cevaplandı");
    EXPECT_EQ(std::get<1>(received[0]), (nlohmann::json{{"gotoPage", "question"}, {"questionID", "42"}}));
    EXPECT_TRUE(std::get<2>(received[0]));
    // Requests may still arrive, so the lock is held while the vectors are read. Declared last, it
    // is released before the client and server are destroyed.
    std::lock_guard lock(mutex);
    ASSERT_GE(queries.size(), 2u);
    EXPECT_EQ(queries[0], "");
    EXPECT_EQ(queries[1], "player-7");
    EXPECT_EQ(accepts[0], "text/event-stream");
}

TEST(SsePushClient, StaysSilentWithoutAChannel)
{
    Scheduler scheduler;
    SsePushClient client(scheduler, nullptr);
    client.init("app", "sender", [](const std::string&, const nlohmann::json&, bool) {});
    QCoreApplication::processEvents();
    EXPECT_FALSE(client.isConnected());
    // After init alone, one turn of the event loop must leave no work queued.
    EXPECT_FALSE(scheduler.hasPosted());
}

} // namespace
} // namespace kv
