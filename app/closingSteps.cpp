/*
 * Holds back the closing of the window until the registered steps have finished or the wait has
 * run out. The close handler counts the steps down, and the last one or the timer quits. A second
 * close, or one with no steps registered, goes through at once.
 */
#include "app/closingSteps.h"

#include "platform/platform.h"

#include <map>
#include <memory>

namespace kv {

namespace {

struct Steps {
    std::map<int, ClosingStep> steps;
    int nextId = 1;
    bool closing = false;
};

Steps& steps()
{
    static Steps s;
    return s;
}

void quitOnce(const std::shared_ptr<bool>& quit)
{
    // The last step and the timer share this flag, so whichever comes second does nothing.
    if (*quit)
        return;
    *quit = true;
    if (auto& fn = platform().system.quit)
        fn();
}

} // namespace

int addClosingStep(ClosingStep step)
{
    const int id = steps().nextId++;
    steps().steps.emplace(id, std::move(step));
    return id;
}

void removeClosingStep(int id)
{
    steps().steps.erase(id);
}

void installClosingSteps()
{
    steps().closing = false;
    platform().system.closing = [] {
        Steps& s = steps();
        if (s.closing || s.steps.empty())
            return true;
        s.closing = true;
        auto left = std::make_shared<std::size_t>(s.steps.size());
        auto quit = std::make_shared<bool>(false);
        // Each step may remove itself as it runs; run the ones there are now.
        const std::map<int, ClosingStep> now = s.steps;
        for (const auto& [id, step] : now)
            step([left, quit] {
                // With two steps the count goes 2, 1, 0, and only 0 quits.
                if (--*left == 0)
                    quitOnce(quit);
            });
        platform().scheduler.after(kCloseWaitMs, [quit] { quitOnce(quit); });
        return false;
    };
}

} // namespace kv
