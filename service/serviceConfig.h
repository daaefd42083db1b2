#pragma once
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
    int workerThreads = 32;

    [[nodiscard]] std::string baseUrl() const {
        std::string shown = host == "0.0.0.0" ? "127.0.0.1" : host;
        return "http://" + shown + ":" + std::to_string(port);
    }
};

}  // namespace kv
