#pragma once
// The kv_network module: the HTTP client and the push channel (QtHttp, SsePushClient), built as a module
// of its own and loaded with QLibrary once the first frame is on the screen. Linking Qt Network into the
// executable maps and relocates it with Kerberos, the proxy library and the resolver on every start,
// before anything could be sent (see DeferredNetwork).
//
// The module carries none of the application's code: it reaches the event thread through the
// EventThread it is given, and writes its lines to the given console.

#include "platform/device/http.h"
#include "platform/qt/eventThread.h"

#include <functional>
#include <string>

namespace kv {

class Console;
class Push;

// HTTP on the headless backend's virtual time: answers are held until the caller asks for them, so a
// step decides what has arrived and completions run only at step boundaries.
class SteppedHttp : public Http {
public:
    // Waits until every request in flight at the call has an answer or has waited maxMsEach ms (then it
    // is answered as a network error); returns how many answers are ready.
    virtual int awaitInFlight(int maxMsEach) = 0;
    // Runs the ready completions in arrival order, each under the guard.
    virtual void deliverReady() = 0;
    [[nodiscard]] virtual int readyCount() const = 0;
};

struct NetworkSetup {
    EventThread thread;
    Console* console = nullptr;
    std::string extraCaFile;    // a CA to trust besides the system's (the development service's)
    std::function<void()> wake; // called just before a completion or a push callback is posted
};

} // namespace kv

extern "C" {
using KvCreateHttp = kv::Http* (*)(const kv::NetworkSetup* setup);
using KvCreateSteppedHttp = kv::SteppedHttp* (*)(const kv::NetworkSetup* setup);
using KvCreatePush = kv::Push* (*)(const kv::NetworkSetup* setup);
}

#define KV_HTTP_FACTORY "kv_createHttp"
#define KV_STEPPED_HTTP_FACTORY "kv_createSteppedHttp"
#define KV_PUSH_FACTORY "kv_createPush"
