#pragma once
#include "guardedServer.h"

#include <string>

namespace kv {

struct ServiceConfig {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string dbPath;
    std::string filesDir;  // <db>.files unless given
    std::string consumerKey;
    std::string consumerSecret;
    bool seed = false;
    bool dev = false;
    int seedQuestions = 0;
    ConnectionLimits limits;           // headers, bodies, deadlines and workers of every connection
    std::size_t maxPushListeners = 8;  // open /dev/push streams; each holds a worker while it lasts

    // 127.0.0.0/8, ::1 and localhost: what only this machine can reach.
    [[nodiscard]] static bool isLoopback(const std::string& host) {
        return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
    }

    [[nodiscard]] std::string baseUrl() const {
        std::string shown = host == "0.0.0.0" ? "127.0.0.1" : host;
        return "http://" + shown + ":" + std::to_string(port);
    }
};

}  // namespace kv
