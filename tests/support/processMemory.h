#pragma once
// What a process holds in memory, read from /proc/<pid>/status: "VmRSS" what is resident now, "VmHWM" the
// peak since the last resetPeakMemory() (or since the start), both in kB.
//
//     kv::test::resetPeakMemory();
//     const long idle = kv::test::memoryKiB("VmRSS");
//     parseSomethingLarge();
//     EXPECT_LE(kv::test::memoryKiB("VmHWM") - idle, 64 * 1024);

#include <fstream>
#include <string>

namespace kv::test {

// The field in kB for this process, or for another by its pid; -1 when the process or the field is gone.
[[nodiscard]] inline long memoryKiB(const std::string& field, const std::string& process = "self")
{
    std::ifstream in("/proc/" + process + "/status");
    const std::string key = field + ":";
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

// Starts this process's peak (VmHWM) again from what it holds now.
inline void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace kv::test
