/*
 * Both write methods go through keep(), which files each line under one mutex into two lists: one
 * emptied by takeLines(), the other growing for the whole run.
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
    if (m_verbose || !routine) {
        if (m_echo)
            std::cerr << "kovalen: " << line << '\n';
        m_shown.push_back(line);
    }
    m_lines.push_back(line);
}

std::vector<std::string> RecordingConsole::shownLines() const
{
    std::lock_guard lock(m_mutex);
    return m_shown;
}

std::vector<std::string> RecordingConsole::takeLines()
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    // Swapping hands the lines over without copying and leaves the member empty for the next call.
    out.swap(m_lines);
    return out;
}

} // namespace kv
