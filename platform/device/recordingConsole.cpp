/*
 * Keeps and echoes console lines; both write methods funnel into keep(), which shares one mutex
 * with takeLines().
 */
#include "platform/device/recordingConsole.h"

#include <iostream>

namespace kv {

void RecordingConsole::write(const std::string& line)
{
    keep(line, false);
}

void RecordingConsole::writeRoutine(const std::string& line)
{
    keep(line, true);
}

void RecordingConsole::keep(const std::string& line, bool routine)
{
    std::lock_guard lock(m_mutex);
    // Echoing under the lock keeps standard error in the same order as the stored lines.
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
