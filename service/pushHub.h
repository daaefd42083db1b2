#pragma once
// The development push channel: server-sent event streams, one per player id, and the delivery of
// notifications to the players that belong to a user.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
}

namespace kv {

class Database;

class PushHub {
public:
    explicit PushHub(Database& db);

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

    Database& m_db;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<std::string, std::shared_ptr<Player>> m_players;
    bool m_stopping = false;
};

}  // namespace kv
