#pragma once
// The command line of kovalen:
//   kovalen [--headless [--drive]] [--settings FILE] [--data-dir DIR] [--temp-dir DIR] [--platform NAME]
//           [--screen WxH] [--resources DIR] [--verbose] [--inspect] [URL]
//   kovalen --help | --version

#include <optional>
#include <string>

namespace kv {

struct CommandLine {
    bool headless = false;
    bool drive = false;
    std::optional<std::string> settingsFile;
    std::optional<std::string> dataDir, tempDir, resourceDir;
    std::string platformName;
    int screenWidth = 720, screenHeight = 1280;
    std::optional<std::string> launchUrl;
    bool verbose = false; // every console line, the routine ones too
    bool inspect = false; // the inspector over the window from the start
    bool help = false;
    bool version = false;
};

// What --help prints.
[[nodiscard]] std::string usageText();

struct CommandLineResult {
    std::optional<CommandLine> options;
    std::string error;
};

[[nodiscard]] CommandLineResult parseCommandLine(int argc, const char* const* argv);

} // namespace kv
