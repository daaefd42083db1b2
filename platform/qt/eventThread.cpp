/*
 * Wraps a scheduler and the exception guard in three forwarding callables.
 */
#include "platform/qt/eventThread.h"

#include "platform/core/errors.h"
#include "platform/core/scheduler.h"

namespace kv {

EventThread eventThreadOf(Scheduler& scheduler)
{
    // The first two capture the scheduler by reference, so it must outlive every copy.
    return {[&scheduler](std::function<void()> fn) { scheduler.post(std::move(fn)); },
            [&scheduler](double ms, std::function<void()> fn) { scheduler.after(ms, std::move(fn)); },
            [](std::string_view where, const std::function<void()>& fn) { guarded(where, fn); }};
}

} // namespace kv
