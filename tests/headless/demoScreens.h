#pragma once
// A demo screen that uses every widget and native kind, an overlay with hooks on the screen below, and
// a second screen reached with a transition. Registered by the headless tests and the driver demo
// executable; it is not an app screen.

#include "platform/navigation/screenManager.h"

#include <string>
#include <vector>

namespace kv::demo {

// What the demo's handlers saw, in order, for the tests to check.
struct DemoLog {
    std::vector<std::string> events;
    int okPresses = 0;
    int editingEvents = 0;
    int alertAnswer = 0;
    std::vector<int> rowTaps;
    double nextShownAt = -1; // virtual time when the transition to demoNext ended
};

DemoLog& demoLog();

inline constexpr std::size_t kNameByteLimit = 10;

// The longest beginning of text of at most maxBytes UTF-8 bytes that does not cut a character in two.
[[nodiscard]] std::string cutToBytes(const std::string& text, std::size_t maxBytes);

// Registers demoPage, demoNext and the overlay demoOverlay.
void registerDemoScreens(ScreenManager& screens);

// Writes the images the demo draws (and a font when the system has Roboto) under dir.
void writeDemoAssets(const std::string& dir);

} // namespace kv::demo
