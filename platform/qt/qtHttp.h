#pragma once
// HTTP on QNetworkAccessManager. TLS always verifies certificates; an extra trusted CA file (the
// development service's) can be added. Nothing the far side sends can hold the app: a request with no
// data for 30 s or no whole answer in 60 s, a download silent for 60 s or unfinished after 120 s, an
// answer above 16 MB and a download above 32 MB all complete as network errors. Redirects are followed
// only within the request's origin, so the consumer pair, the token and a login's body never go to
// another host. Downloads go to a fresh temporary file beside the target (made without following links)
// and are renamed over it only when the whole body arrived with a 2xx status.
//
// Delivery: Immediate posts each completion to the scheduler when it arrives (the real window);
// Stepped holds answers until the caller asks for them (headless virtual time), so a step decides what
// has arrived and completions run only at step boundaries.
//
// The console gets method, URL path and status; never headers or bodies (they carry tokens and passwords).

#include "platform/qt/networkModule.h"

#include <QObject>
#include <QSslConfiguration>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace kv {

class Scheduler;
class Console;

struct HttpLimits {
    int requestMs = 30000;        // longest silence of a request
    int downloadMs = 60000;       // longest silence of a download
    int requestTotalMs = 60000;   // a request's whole answer, however it trickles
    int downloadTotalMs = 120000; // a download's whole body
    std::int64_t maxAnswerBytes = 16LL << 20;
    std::int64_t maxDownloadBytes = 32LL << 20;
};
using HttpTimeouts = HttpLimits;

class PartFile;

class QtHttp : public QObject, public SteppedHttp {
public:
    enum class Delivery { Immediate, Stepped };
    using Timeouts = HttpLimits;

    QtHttp(EventThread thread, Delivery delivery, Console* console, const std::string& extraCaFile = {},
           Timeouts timeouts = {});
    QtHttp(Scheduler& scheduler, Delivery delivery, Console* console, const std::string& extraCaFile = {},
           Timeouts timeouts = {})
        : QtHttp(eventThreadOf(scheduler), delivery, console, extraCaFile, timeouts)
    {
    }
    ~QtHttp() override;

    void send(HttpRequest request, Completion done) override;
    void download(const std::string& url, const std::string& path, Completion done) override;
    [[nodiscard]] int inFlight() const override { return m_inFlight; }

    // Immediate mode: called just before a completion is posted, so the window can bring its clock to
    // the present (the completion sees the real time) and run the completion soon.
    void setWake(std::function<void()> fn) { m_wake = std::move(fn); }

    // --- Stepped mode ---
    // Waits in a local event loop until every request in flight at the call has an answer or has waited
    // maxMsEach ms (then it is answered as a network error); returns how many answers are ready.
    int awaitInFlight(int maxMsEach) override;
    // Runs the ready completions in arrival order, each through guarded().
    void deliverReady() override;
    [[nodiscard]] int readyCount() const override { return static_cast<int>(m_ready.size()); }

private:
    struct Pending {
        QNetworkReply* reply = nullptr;
        Completion done;
        std::unique_ptr<PartFile> file;
        std::string method, path;
        std::string body = {};      // what arrived so far (requests)
        std::int64_t received = 0;  // bytes so far (downloads)
        std::string refusal = {};   // set when the client itself ended the answer: why, for the console
        std::string validated = {}; // a GET that may be answered 304: its key in m_validated
    };
    // The last answer of a GET that came with a validator (ETag): the next same request names it, and a
    // 304 is delivered as this body, so an unchanged poll answer crosses the wire as headers only.
    struct Validated {
        std::string tag, body;
    };
    std::uint64_t start(QNetworkReply* reply, Completion done, std::string method, std::string path,
                        std::unique_ptr<PartFile> file);
    void guard(std::uint64_t id, QNetworkReply* reply, std::int64_t maxBytes, int totalMs);
    void refuse(std::uint64_t id, std::string why);
    void finished(std::uint64_t id);
    void keepValidated(const std::string& key, const QNetworkReply& reply, HttpResponse& response);
    void answer(std::uint64_t id, HttpResponse response);
    void complete(Completion done, HttpResponse response);
    void applyTls(QNetworkRequest& request);

    EventThread m_thread;
    Delivery m_delivery;
    Console* m_console;
    Timeouts m_timeouts;
    QNetworkAccessManager* m_nam;
    std::string m_extraCaFile;
    std::optional<QSslConfiguration> m_ssl; // with the extra CA, made on the first request
    std::function<void()> m_wake;
    std::uint64_t m_nextId = 1;
    std::map<std::uint64_t, Pending> m_pending;              // sent, no answer yet
    std::deque<std::pair<Completion, HttpResponse>> m_ready; // Stepped: answered, not delivered
    int m_inFlight = 0;
    std::map<std::string, Validated> m_validated; // by URL and headers; a few polled addresses
};

} // namespace kv
