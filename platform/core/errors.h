#pragma once
// The dispatch boundary. Every handler the platform calls (touch, key, timer, frame, network
// completion, alert button, transition end) runs inside guarded(): an exception that escapes it goes to
// the unhandled-error listener that start-up installed, and the event loop goes on.

#include <functional>
#include <string>
#include <string_view>

namespace kv {

// Returns whether the error counts as handled; one reported as not handled is written to the console.
using UnhandledErrorListener = std::function<bool(const std::string& message, const std::string& trace)>;

void setUnhandledErrorListener(UnhandledErrorListener listener);

// Runs fn; any exception escaping it is reported with `where` (for example "touch", "timer") as trace.
void guarded(std::string_view where, const std::function<void()>& fn);

} // namespace kv
