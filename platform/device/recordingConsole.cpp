#include "platform/device/recordingConsole.h"

#include <iostream>

namespace kv {

bool RecordingConsole::isRoutine(const std::string& line)
{
    if (line.starts_with("analytics: "))
        return true;
    // "HTTP GET /api/user/meta/check -> 200": answered with a success status.
    if (line.starts_with("HTTP ")) {
        const auto arrow = line.rfind(" -> ");
        return arrow != std::string::npos && line.size() == arrow + 7 && line[arrow + 4] == '2';
    }
    return false;
}

void RecordingConsole::write(const std::string& line)
{
    keep(line, isRoutine(line));
}

void RecordingConsole::writeRoutine(const std::string& line)
{
    keep(line, true);
}

void RecordingConsole::keep(const std::string& line, bool routine)
{
    std::lock_guard lock(m_mutex);
    if (m_echo && (m_verbose || !routine))
        std::cerr << "kovalen: " << line << '\n';
    m_lines.push_back(line);
}

std::vector<std::string> RecordingConsole::takeLines()
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    out.swap(m_lines);
    return out;
}

} // namespace kv
