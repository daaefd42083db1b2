/*
 * Ties one session and one driver together behind the backend interface. A run starts the app on
 * the session, then either returns at once, leaving the caller to execute commands on the driver,
 * or feeds it standard input.
 */
#include "platform/headless/headlessBackend.h"

#include "platform/headless/headlessSession.h"
#include "platform/headless/replyStream.h"

#include <iostream>

namespace kv {

struct HeadlessBackend::Impl {
    BackendOptions options;
    // Declared before the driver, which holds a reference to it: members are built in this order
    // and destroyed in reverse.
    HeadlessSession session;
    Driver driver;
    Impl(const BackendOptions& o, const HeadlessSession::SurfaceFactory& makeSurface)
        : options(o), session(o, makeSurface), driver(session)
    {
    }
};

HeadlessBackend::HeadlessBackend(const BackendOptions& options, const HeadlessSession::SurfaceFactory& makeSurface)
    : m(std::make_unique<Impl>(options, makeSurface))
{
}

HeadlessBackend::~HeadlessBackend() = default;

Platform& HeadlessBackend::platform()
{
    return m->session.platform();
}

Driver& HeadlessBackend::driver()
{
    return m->driver;
}

int HeadlessBackend::run(const std::function<void()>& startApp)
{
    m->session.startUp(startApp);
    if (!m->options.drive)
        return 0;
    ReplyStream replies;
    return m->driver.serve(std::cin, replies.stream());
}

std::unique_ptr<Backend> makeHeadlessBackend(const BackendOptions& options)
{
    return std::make_unique<HeadlessBackend>(options);
}

} // namespace kv
