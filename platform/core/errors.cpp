/*
 * Keeps one process-wide error listener and runs callbacks inside a catch-all, so that what they
 * throw ends in the listener or on the console.
 */
#include "platform/core/errors.h"

#include "platform/core/console.h"

#include <exception>

namespace kv {

namespace {

UnhandledErrorListener& listener()
{
    static UnhandledErrorListener l;
    return l;
}

void report(const std::string& message, std::string_view where)
{
    const std::string trace(where);
    bool handled = false;
    // Called through a copy, so a listener that installs another one does not destroy itself while
    // running.
    if (auto l = listener()) {
        // The listener is start-up code too: if it fails itself, the error still reaches the console.
        try {
            handled = l(message, trace);
        } catch (...) {
            handled = false;
        }
    }
    if (!handled)
        consoleLine("Unhandled error in " + trace + ": " + message);
}

} // namespace

void setUnhandledErrorListener(UnhandledErrorListener l)
{
    listener() = std::move(l);
}

void guarded(std::string_view where, const std::function<void()>& fn)
{
    // An empty function is skipped; calling it would throw bad_function_call and be reported as an
    // error.
    if (!fn)
        return;
    try {
        fn();
    } catch (const std::exception& e) {
        report(e.what(), where);
    } catch (...) {
        report("unknown exception", where);
    }
}

} // namespace kv
