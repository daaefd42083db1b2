// The factories of the kv_network module (see networkModule.h).

#include "platform/qt/networkModule.h"

#include "platform/qt/qtHttp.h"
#include "platform/qt/ssePushClient.h"

extern "C" {

// C linkage and default visibility let the loader find the factory by its plain name. The caller
// owns the object, as with the other two factories.
__attribute__((visibility("default"))) kv::Http* kv_createHttp(const kv::NetworkSetup* setup)
{
    auto* http = new kv::QtHttp(setup->thread, kv::QtHttp::Delivery::Immediate, setup->console, setup->extraCaFile);
    http->setWake(setup->wake);
    return http;
}

// The same class in its stepped mode; setup->wake is not used here.
__attribute__((visibility("default"))) kv::SteppedHttp* kv_createSteppedHttp(const kv::NetworkSetup* setup)
{
    return new kv::QtHttp(setup->thread, kv::QtHttp::Delivery::Stepped, setup->console, setup->extraCaFile);
}

// The wake is set before the caller gets the channel.
__attribute__((visibility("default"))) kv::Push* kv_createPush(const kv::NetworkSetup* setup)
{
    auto* push = new kv::SsePushClient(setup->thread, setup->console, setup->extraCaFile);
    push->setWake(setup->wake);
    return push;
}

} // extern "C"
