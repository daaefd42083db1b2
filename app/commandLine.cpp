#include "app/commandLine.h"

#include <charconv>
#include <string_view>

namespace kv {

namespace {

bool parseScreen(std::string_view s, int& w, int& h)
{
    const auto x = s.find('x');
    if (x == std::string_view::npos)
        return false;
    const auto num = [](std::string_view t, int& out) {
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        return ec == std::errc() && end == t.data() + t.size() && out > 0 && out <= 16384;
    };
    return num(s.substr(0, x), w) && num(s.substr(x + 1), h);
}

} // namespace

CommandLineResult parseCommandLine(int argc, const char* const* argv)
{
    CommandLineResult r;
    CommandLine c;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&](std::optional<std::string>& target) {
            if (i + 1 >= argc) {
                r.error = std::string(arg) + " needs a value";
                return false;
            }
            target = argv[++i];
            return true;
        };
        if (arg == "--headless") {
            c.headless = true;
        } else if (arg == "--drive") {
            c.drive = true;
        } else if (arg == "--settings") {
            if (!value(c.settingsFile))
                return r;
        } else if (arg == "--data-dir") {
            if (!value(c.dataDir))
                return r;
        } else if (arg == "--temp-dir") {
            if (!value(c.tempDir))
                return r;
        } else if (arg == "--resources") {
            if (!value(c.resourceDir))
                return r;
        } else if (arg == "--platform") {
            std::optional<std::string> name;
            if (!value(name))
                return r;
            c.platformName = *name;
        } else if (arg == "--screen") {
            std::optional<std::string> size;
            if (!value(size))
                return r;
            if (!parseScreen(*size, c.screenWidth, c.screenHeight)) {
                r.error = "--screen takes WIDTHxHEIGHT in pixels, for example 720x1280";
                return r;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            r.error = "unknown option " + std::string(arg);
            return r;
        } else if (!c.launchUrl) {
            c.launchUrl = std::string(arg);
        } else {
            r.error = "only one URL may be given";
            return r;
        }
    }
    if (c.drive && !c.headless) {
        r.error = "--drive needs --headless";
        return r;
    }
    r.options = std::move(c);
    return r;
}

} // namespace kv
