#pragma once
// What the app still tells the service when the person closes the window: a question held for a
// teacher goes back to the pool then, as on every other way out, instead of staying "Çözülüyor" until
// its hold runs out. The window stays open until each step has finished, or kCloseWaitMs has passed
// (a phone without signal must not keep the window from closing); a second close closes at once.

#include <functional>

namespace kv {

using ClosingStep = std::function<void(std::function<void()> done)>;

inline constexpr double kCloseWaitMs = 5000;

// A step to run at closing; the number removes it again (the hold was given back or ended otherwise).
int addClosingStep(ClosingStep step);
void removeClosingStep(int id);

// Sets platform().system.closing: runs the steps, then system.quit().
void installClosingSteps();

} // namespace kv
