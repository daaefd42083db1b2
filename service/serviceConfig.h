#pragma once
#include "guardedServer.h"

#include <cstdint>
#include <string>

namespace kv {

// What one phone number or one device may try; counted in the database, so no request and no restart
// resets them. Tests lower them.
struct AccountLimits {
    std::int64_t codeResendSeconds = 60; // a new SMS code or reset link at most this often
    int codesPerHour = 5;                // per number and purpose
    int triesPerCode = 5;                // wrong entries that end a code
    int loginFailuresPerNumber = 10;     // within loginWindowSeconds
    int loginFailuresPerDevice = 20;
    std::int64_t loginWindowSeconds = 15 * 60;
    int newDevicesPerAddress = 60; // device tokens issued to one source address within newDeviceWindowSeconds
    std::int64_t newDeviceWindowSeconds = 60;
    std::int64_t unusedDeviceSeconds = 7 * 24 * 60 * 60; // a device nobody is signed in on, unseen this long, goes
};

struct ServiceConfig {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string dbPath;
    std::string filesDir; // <db>.files unless given
    std::string consumerKey;
    std::string consumerSecret;
    bool seed = false;
    bool dev = false;
    int seedQuestions = 0;
    ConnectionLimits limits;          // headers, bodies, deadlines and workers of every connection
    std::size_t maxPushListeners = 8; // open /dev/push streams; each holds a worker while it lasts
    AccountLimits accounts;
    std::string codeKey; // keys the stored hashes of one-time codes; read from <db>.key at start

    // 127.0.0.0/8, ::1 and localhost: what only this machine can reach.
    [[nodiscard]] static bool isLoopback(const std::string& host)
    {
        return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
    }

    // An IPv6 address goes in brackets, or its colons would read as the port's; listening on every
    // address is reached through loopback.
    [[nodiscard]] std::string baseUrl() const
    {
        std::string shown = host == "0.0.0.0" ? "127.0.0.1" : host == "::" ? "::1" : host;
        if (shown.find(':') != std::string::npos)
            shown = "[" + shown + "]";
        return "http://" + shown + ":" + std::to_string(port);
    }
};

} // namespace kv
