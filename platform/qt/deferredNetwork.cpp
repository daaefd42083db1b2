/*
 * Accepts HTTP and push calls before their real implementations exist, keeps them in order and
 * replays them once attach() hands one over. The implementations come from a module looked up at
 * run time. Attaching null is a valid outcome and means the module is missing: HTTP requests then
 * complete with a network error, while push calls are dropped. LazySteppedHttp puts off even the
 * loading until a step needs it.
 */
#include "platform/qt/deferredNetwork.h"

#include "platform/core/console.h"
#include "platform/qt/runtimeModule.h"

#include <utility>

namespace kv {

void DeferredHttp::send(HttpRequest request, Completion done)
{
    pass({std::move(request), std::nullopt, std::move(done)});
}

void DeferredHttp::download(const std::string& url, const std::string& path, Completion done)
{
    HttpRequest request;
    request.url = url;
    pass({std::move(request), path, std::move(done)});
}

// Counts requests kept before attach, failures posted but not yet delivered, and those of the real
// object. Two kept requests and no real object give 2.
int DeferredHttp::inFlight() const
{
    return static_cast<int>(m_held.size()) + m_failing + (m_real ? m_real->inFlight() : 0);
}

// Both the public calls and the replay in attach come through here. A path marks a download, for
// which just the URL and the path are passed on.
void DeferredHttp::pass(Held held)
{
    if (!m_attached) {
        m_held.push_back(std::move(held));
        return;
    }
    if (m_real) {
        if (held.path)
            m_real->download(held.request.url, *held.path, std::move(held.done));
        else
            m_real->send(std::move(held.request), std::move(held.done));
        return;
    }
    // As any other failed request: later, on the event thread, never inside the call that sent it.
    ++m_failing;
    // The count drops before the completion runs, so a completion that asks inFlight() no longer
    // finds its own request in it.
    m_thread.post([this, done = std::move(held.done)] {
        --m_failing;
        HttpResponse response;
        response.networkError = true;
        response.errorText = "the network module is not installed";
        if (done)
            m_thread.guarded("network completion", [&] { done(response); });
    });
}

void DeferredHttp::attach(std::unique_ptr<Http> real)
{
    m_real = std::move(real);
    // Set before the replay, or pass() would put each request back on the list. With three
    // requests kept and no real object, all three move to m_failing and inFlight() is 3 again
    // afterwards.
    m_attached = true;
    auto held = std::move(m_held);
    m_held.clear();
    for (auto& h : held)
        pass(std::move(h));
}

// The lambda is mutable so that it can move the callback out, which is fine because a call is run
// at most once.
void DeferredPush::init(const std::string& appId, const std::string& senderId, Received onReceived)
{
    call([appId, senderId, onReceived = std::move(onReceived)](Push& p) mutable {
        p.init(appId, senderId, std::move(onReceived));
    });
}

void DeferredPush::setIdsAvailable(IdsAvailable cb)
{
    call([cb = std::move(cb)](Push& p) mutable { p.setIdsAvailable(std::move(cb)); });
}

void DeferredPush::sendTag(const std::string& key, const std::string& value)
{
    call([key, value](Push& p) { p.sendTag(key, value); });
}

void DeferredPush::setChannel(const std::string& url)
{
    call([url](Push& p) { p.setChannel(url); });
}

void DeferredPush::setChannelHeaders(std::map<std::string, std::string> headers)
{
    call([headers = std::move(headers)](Push& p) mutable { p.setChannelHeaders(std::move(headers)); });
}

// Without a real object an attached instance drops the call, so a callback given to init or
// setIdsAvailable is then never invoked.
void DeferredPush::call(std::function<void(Push&)> fn)
{
    if (!m_attached)
        m_held.push_back(std::move(fn));
    else if (m_real)
        fn(*m_real);
}

// The replay keeps the order of the calls, so an init made before a sendTag also reaches the real
// object first.
void DeferredPush::attach(std::unique_ptr<Push> real)
{
    m_real = std::move(real);
    m_attached = true;
    auto held = std::move(m_held);
    m_held.clear();
    for (auto& fn : held)
        call(std::move(fn));
}

namespace {

// Returns null when the symbol can't be found, and callers have to check for it. The cast verifies
// nothing: Factory must match the signature the module exports under that symbol.
template <typename Factory>
Factory networkFunction(const char* symbol)
{
    auto function =
        reinterpret_cast<Factory>(moduleFunction(QStringLiteral(KV_NETWORK_MODULE_DIR), "kv_network", symbol));
    static bool told = false;
    if (!function && !std::exchange(told, true))
        consoleLine("network unavailable: the network module is not installed");
    return function;
}

} // namespace

void loadNetworkModule(const NetworkSetup& setup, DeferredHttp& http, DeferredPush& push)
{
    // The HTTP side stands for both here: once it is attached, a repeated call leaves push alone
    // too.
    if (http.attached())
        return;
    auto createHttp = networkFunction<KvCreateHttp>(KV_HTTP_FACTORY);
    http.attach(std::unique_ptr<Http>(createHttp ? createHttp(&setup) : nullptr));
    push.attach(loadPush(setup));
}

std::unique_ptr<SteppedHttp> loadSteppedHttp(const NetworkSetup& setup)
{
    auto create = networkFunction<KvCreateSteppedHttp>(KV_STEPPED_HTTP_FACTORY);
    return std::unique_ptr<SteppedHttp>(create ? create(&setup) : nullptr);
}

void LazySteppedHttp::load()
{
    if (m_kept.attached())
        return;
    auto real = loadSteppedHttp(m_setup);
    // The plain pointer is taken before ownership moves to m_kept; it gives access to the stepping
    // methods that Http doesn't offer.
    m_real = real.get();
    m_kept.attach(std::move(real));
}

// Loads the module even when nothing is kept, and returns 0 if there is none.
int LazySteppedHttp::awaitInFlight(int maxMsEach)
{
    load();
    return m_real ? m_real->awaitInFlight(maxMsEach) : 0;
}

void LazySteppedHttp::deliverReady()
{
    // A step at the real clock's pace only delivers: the kept requests go out then.
    if (m_kept.inFlight() > 0)
        load();
    if (m_real)
        m_real->deliverReady();
}

std::unique_ptr<Push> loadPush(const NetworkSetup& setup)
{
    auto create = networkFunction<KvCreatePush>(KV_PUSH_FACTORY);
    return std::unique_ptr<Push>(create ? create(&setup) : nullptr);
}

} // namespace kv
