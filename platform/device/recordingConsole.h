#pragma once
// The console of both backends: every line goes to standard error at once (prefixed, so it stands out
// among other programs' output) and is kept until takeLines() collects it for the driver or a test.

#include "platform/device/system.h"

#include <mutex>
#include <string>
#include <vector>

namespace kv {

class RecordingConsole : public Console {
public:
    explicit RecordingConsole(bool echo = true) : m_echo(echo) {}
    void write(const std::string& line) override;
    // The lines written since the last call.
    [[nodiscard]] std::vector<std::string> takeLines();

private:
    bool m_echo;
    std::mutex m_mutex; // network helpers may write from their own threads
    std::vector<std::string> m_lines;
};

} // namespace kv
