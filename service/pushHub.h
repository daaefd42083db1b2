#pragma once
// The development push channel: server-sent event streams, one per player id, and the delivery of
// notifications to the players that belong to a user. A stream holds a request worker for as long as it
// is open, so only a few may be open at once (the rest are answered 503 at once), and only a caller that
// shows the consumer pair gets one: nobody else can fill the worker pool or the player table.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace httplib {
class Server;
struct Request;
} // namespace httplib

namespace kv {

class Database;

class PushHub {
public:
    using PairCheck = std::function<bool(const httplib::Request&)>;
    PushHub(Database& db, std::size_t maxListeners, PairCheck pairShown);

    void mount(httplib::Server& server);
    // Queues {message, additionalData} for every player bound to the user.
    void deliver(std::int64_t userID, const std::string& message, const nlohmann::json& additionalData);
    // Wakes every open stream so that the server can stop.
    void shutdown();

private:
    struct Player {
        std::string pushToken;
        std::deque<std::string> pending;
    };
    std::shared_ptr<Player> attach(std::string& playerID);
    // A listener's place, given back when its stream ends; nothing when every place is taken.
    std::shared_ptr<void> takeListenerPlace();

    Database& m_db;
    std::size_t m_maxListeners;
    PairCheck m_pairShown;
    std::size_t m_listeners = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<std::string, std::shared_ptr<Player>> m_players;
    bool m_stopping = false;
};

} // namespace kv
