#pragma once
// How the network pieces reach the app's event thread: post a call to run after the current event, have
// one run after a delay on the app's clock (virtual time in headless mode), and run a call under the
// app's guard (an exception from a completion is reported, not fatal). Two function
// values rather than the Scheduler itself, so the network module, loaded at run time, carries none of
// the application's own code or globals.

#include <functional>
#include <string_view>

namespace kv {

class Scheduler;

struct EventThread {
    std::function<void(std::function<void()> fn)> post;
    std::function<void(double ms, std::function<void()> fn)> after;
    std::function<void(std::string_view where, const std::function<void()>& fn)> guarded;
};

// The application's own: Scheduler::post, Scheduler::after and kv::guarded.
[[nodiscard]] EventThread eventThreadOf(Scheduler& scheduler);

} // namespace kv
