#include "platform/device/recordingConsole.h"

#include <iostream>

namespace kv {

void RecordingConsole::write(const std::string& line)
{
    std::lock_guard lock(m_mutex);
    if (m_echo)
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
