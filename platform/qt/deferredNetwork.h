#pragma once
// The HTTP client and the push channel of the real window, before and after the kv_network module is
// loaded (see networkModule.h). The backend makes these stand-ins at once, so the app sends its first
// requests as soon as it starts; each call is kept, in order, until loadNetworkModule() hands them all
// to the module's objects once the first frame is on the screen, and from then on each call goes
// straight through. Without the module every request completes as a network error and the console says
// why once.

#include "platform/device/http.h"
#include "platform/device/push.h"
#include "platform/qt/networkModule.h"

#include <memory>
#include <optional>
#include <vector>

namespace kv {

class DeferredHttp final : public Http {
public:
    explicit DeferredHttp(EventThread thread) : m_thread(std::move(thread)) {}

    void send(HttpRequest request, Completion done) override;
    void download(const std::string& url, const std::string& path, Completion done) override;
    [[nodiscard]] int inFlight() const override;

    // The module's client (nullptr: there is none) takes what was kept and every later call.
    void attach(std::unique_ptr<Http> real);
    [[nodiscard]] bool attached() const { return m_attached; }

private:
    struct Held {
        HttpRequest request;             // sends
        std::optional<std::string> path; // downloads: the file (request.url is the URL)
        Completion done;
    };
    void pass(Held held);

    EventThread m_thread;
    std::vector<Held> m_held;
    std::unique_ptr<Http> m_real;
    bool m_attached = false;
    int m_failing = 0; // refused for want of the module, completion not yet run
};

class DeferredPush final : public Push {
public:
    void init(const std::string& appId, const std::string& senderId, Received onReceived) override;
    void setIdsAvailable(IdsAvailable cb) override;
    void sendTag(const std::string& key, const std::string& value) override;
    void setChannel(const std::string& url) override;
    void setChannelHeaders(std::map<std::string, std::string> headers) override;

    // The module's client (nullptr: none, the calls are dropped) takes what was kept, in order.
    void attach(std::unique_ptr<Push> real);

private:
    void call(std::function<void(Push&)> fn);

    std::vector<std::function<void(Push&)>> m_held;
    std::unique_ptr<Push> m_real;
    bool m_attached = false;
};

// The headless backend's client. Requests are kept until a step first waits for answers (or, at the real
// clock's pace, delivers them), and the module is loaded then, so a run that ends before that (a start
// and quit) never maps Qt Network nor the Kerberos and proxy libraries behind it. Without the module every request completes as a network
// error, as with DeferredHttp.
class LazySteppedHttp final : public SteppedHttp {
public:
    explicit LazySteppedHttp(NetworkSetup setup) : m_setup(std::move(setup)), m_kept(m_setup.thread) {}

    void send(HttpRequest request, Completion done) override { m_kept.send(std::move(request), std::move(done)); }
    void download(const std::string& url, const std::string& path, Completion done) override
    {
        m_kept.download(url, path, std::move(done));
    }
    [[nodiscard]] int inFlight() const override { return m_kept.inFlight(); }
    int awaitInFlight(int maxMsEach) override;
    void deliverReady() override;
    [[nodiscard]] int readyCount() const override { return m_real ? m_real->readyCount() : 0; }

private:
    void load();

    NetworkSetup m_setup;
    DeferredHttp m_kept;
    SteppedHttp* m_real = nullptr; // owned by m_kept once loaded
};

// Loads the kv_network module and attaches both stand-ins to what it makes.
void loadNetworkModule(const NetworkSetup& setup, DeferredHttp& http, DeferredPush& push);
// What the module makes for the headless backend, at once; nullptr (and a console line) without it.
[[nodiscard]] std::unique_ptr<SteppedHttp> loadSteppedHttp(const NetworkSetup& setup);
[[nodiscard]] std::unique_ptr<Push> loadPush(const NetworkSetup& setup);

} // namespace kv
