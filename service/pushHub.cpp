/*
 * Runs server-sent event streams and the queues that feed them. A request passes the pair check,
 * takes a listener's place and is tied to a Player by attach; its content provider then sends the
 * ids once and afterwards waits on m_wake for queued notifications or a ping. deliver, called from
 * other threads, appends to those same Player queues and wakes the waiting providers. m_mutex
 * guards the player map, the queues, the listener count and the stopping flag, while the database
 * keeps ids and tokens beyond the life of the map.
 */
#include "pushHub.h"

#include "database.h"
#include "secrets.h"

#include <nlohmann/json.hpp>

#include <httplib.h>

#include <chrono>

namespace kv {

namespace {
constexpr auto kPingEvery = std::chrono::seconds(15);
constexpr std::size_t kMaxPending = 50;

// Accepts 1 to 64 letters, digits or dashes. An id made by attach, hex groups joined by dashes,
// uses the same characters.
bool isSafePlayerId(const std::string& id)
{
    if (id.empty() || id.size() > 64)
        return false;
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            return false;
    return true;
}
} // namespace

PushHub::PushHub(Database& db, std::size_t maxListeners, PairCheck pairShown)
    : m_db(db), m_maxListeners(maxListeners), m_pairShown(std::move(pairShown))
{
}

// The deleter locks m_mutex again to lower the count, so the last copy of a place must not be
// dropped by code that already holds that mutex.
std::shared_ptr<void> PushHub::takeListenerPlace()
{
    std::lock_guard guard(m_mutex);
    if (m_listeners >= m_maxListeners)
        return nullptr;
    ++m_listeners;
    // The one-byte allocation gives the pointer a non-null value, which is how the caller tells a
    // granted place from nullptr.
    return std::shared_ptr<void>(new char, [this](void* p) {
        delete static_cast<char*>(p);
        std::lock_guard guard(m_mutex);
        --m_listeners;
    });
}

// playerID goes in as the client's claim and comes out as the id really used. An id in memory
// keeps its queue, an id found only in the table gets a fresh Player with its stored token, and a
// malformed or unknown id is replaced by a new one.
std::shared_ptr<PushHub::Player> PushHub::attach(std::string& playerID)
{
    std::lock_guard guard(m_mutex);
    if (isSafePlayerId(playerID)) {
        if (auto it = m_players.find(playerID); it != m_players.end())
            return it->second;
        if (auto token = m_db.queryText("SELECT pushToken FROM push_players WHERE playerID = ?", {playerID})) {
            auto player = std::make_shared<Player>();
            player->pushToken = *token;
            return m_players[playerID] = player;
        }
    }
    playerID = secrets::randomHex(4) + "-" + secrets::randomHex(4) + "-" + secrets::randomHex(8);
    auto player = std::make_shared<Player>();
    player->pushToken = secrets::randomHex(20);
    // The new row names no user, so deliver, which selects by userID, finds this player once the
    // row has been bound to one.
    m_db.exec("INSERT INTO push_players (playerID, pushToken) VALUES (?, ?)", {playerID, player->pushToken});
    return m_players[playerID] = player;
}

void PushHub::mount(httplib::Server& server)
{
    server.Get("/dev/push", [this](const httplib::Request& req, httplib::Response& res) {
        if (!m_pairShown(req)) {
            res.status = 401;
            res.set_content("Uygulama doğrulanamadı.", "text/plain; charset=utf-8");
            return;
        }
        auto place = takeListenerPlace();
        if (!place) {
            res.status = 503;
            res.set_header("Retry-After", "3");
            res.set_content("Bildirim kanalı dolu, lütfen biraz sonra yeniden deneyin.", "text/plain; charset=utf-8");
            return;
        }
        std::string playerID = req.get_param_value("playerId");
        auto player = attach(playerID);
        // The flag lives on the heap because the provider is called repeatedly and may be copied;
        // each call has to see that the ids have gone out.
        auto idsSent = std::make_shared<bool>(false);
        res.set_header("Cache-Control", "no-cache");
        // Capturing place ties the listener count to the provider: when the provider is destroyed,
        // the place is free again.
        res.set_chunked_content_provider("text/event-stream", [this, player, playerID, idsSent,
                                                               place](std::size_t, httplib::DataSink& sink) {
            std::string chunk;
            if (!*idsSent) {
                *idsSent = true;
                nlohmann::json ids{{"userId", playerID}, {"pushToken", player->pushToken}};
                chunk = "event: ids\ndata: " + ids.dump() + "\n\n";
            } else {
                std::unique_lock lock(m_mutex);
                // A false result means 15 seconds passed with nothing queued, so a ping is sent; a
                // true one without stopping means the queue has entries. Either way chunk is not
                // empty.
                bool woke = m_wake.wait_for(lock, kPingEvery, [&] { return m_stopping || !player->pending.empty(); });
                if (m_stopping)
                    return false;
                if (!woke)
                    chunk = ": ping\n\n";
                while (!player->pending.empty()) {
                    chunk += "event: notification\ndata: " + player->pending.front() + "\n\n";
                    player->pending.pop_front();
                }
            }
            // The lock ended with the block above, so a slow client does not keep deliver or other
            // streams waiting on m_mutex.
            return sink.write(chunk.data(), chunk.size());
        });
    });
}

void PushHub::deliver(std::int64_t userID, const std::string& message, const nlohmann::json& additionalData)
{
    // dump() without indentation escapes line breaks inside strings, so the payload fits the
    // single data line of an event.
    std::string payload = nlohmann::json{{"message", message}, {"additionalData", additionalData}}.dump();
    std::vector<std::string> ids;
    {
        // The database lock is released before m_mutex is taken. attach queries the database while
        // holding m_mutex, so taking the two in the opposite order here could deadlock.
        auto guard = m_db.lock();
        auto st = m_db.prepare("SELECT playerID, pushToken FROM push_players WHERE userID = ?");
        st.bind(1, userID);
        while (st.step())
            ids.push_back(st.text(0));
    }
    std::lock_guard guard(m_mutex);
    for (const auto& id : ids) {
        // A player that is bound but not in memory gets an entry here, so the message waits for a
        // stream that attaches later.
        auto& player = m_players[id];
        if (!player) {
            player = std::make_shared<Player>();
            player->pushToken =
                m_db.queryText("SELECT pushToken FROM push_players WHERE playerID = ?", {id}).value_or("");
        }
        player->pending.push_back(payload);
        // With 50 already waiting, the 51st push drops the oldest, which bounds the memory of a
        // player nobody listens to.
        if (player->pending.size() > kMaxPending)
            player->pending.pop_front();
    }
    m_wake.notify_all();
}

void PushHub::shutdown()
{
    std::lock_guard guard(m_mutex);
    // Set under the mutex so that a provider between testing its condition and going to sleep
    // cannot miss the wake-up.
    m_stopping = true;
    m_wake.notify_all();
}

} // namespace kv
