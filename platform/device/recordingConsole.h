#pragma once
// The console of both backends: every line is kept until takeLines() collects it for the driver or a
// test, and goes to standard error at once (prefixed, so it stands out among other programs' output) —
// except the routine ones a person need not read (written with writeRoutine: a request answered with
// success, a screen's analytics name, a signed-out poll), which stderr gets only when verbose: one line
// per failure or change, not one per poll.

#include "platform/device/system.h"

#include <mutex>
#include <string>
#include <vector>

namespace kv {

class RecordingConsole : public Console {
public:
    explicit RecordingConsole(bool echo = true, bool verbose = false) : m_echo(echo), m_verbose(verbose) {}
    void write(const std::string& line) override;
    void writeRoutine(const std::string& line) override;
    // The lines written since the last call.
    [[nodiscard]] std::vector<std::string> takeLines();
    // Every line of the run that standard error gets (or would get, with echo off): what a person reads.
    [[nodiscard]] std::vector<std::string> shownLines() const;

private:
    void keep(const std::string& line, bool routine);

    bool m_echo;
    bool m_verbose;
    mutable std::mutex m_mutex; // network helpers may write from their own threads
    std::vector<std::string> m_lines;
    std::vector<std::string> m_shown;
};

} // namespace kv
