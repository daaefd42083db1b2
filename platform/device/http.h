#pragma once
// Asynchronous HTTP. The completion runs later on the event thread with a network-error flag (no answer
// received: refused, TLS failure, or no answer within the time-out) and otherwise the status and body.
// A request silent for 30 s or unanswered after 60 s, a download silent for 60 s or unfinished after
// 120 s, an answer above 16 MB, a download above 32 MB or a redirect to another origin completes as a
// network error.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace kv {

struct HttpResponse {
    bool networkError = false;
    int status = 0;
    std::string body;      // for downloads: empty
    std::string errorText; // what went wrong, for the console
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::map<std::string, std::string> headers;
    std::string body;
    // Sent at most once: a request that spends or creates something (a question, an answer, a purchase).
    // The network stack would otherwise send it again by itself when the connection closes before the
    // answer, though the service may already have acted on it; such a request completes as a network
    // error instead.
    bool atMostOnce = false;
    // Called on the event thread as the body goes out (bytes sent, bytes in all), for a progress display.
    std::function<void(std::int64_t sent, std::int64_t total)> uploadProgress;
};

class Http {
public:
    using Completion = std::function<void(const HttpResponse&)>;
    virtual ~Http() = default;

    virtual void send(HttpRequest request, Completion done) = 0;
    // GET url into the file at `path`, written only when the whole body arrived with a 2xx status.
    virtual void download(const std::string& url, const std::string& path, Completion done) = 0;

    // Number of requests in flight (sent, completion not yet delivered).
    [[nodiscard]] virtual int inFlight() const = 0;
};

} // namespace kv
