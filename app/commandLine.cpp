/*
 * Turns the argument list into either a filled CommandLine or an error text, never both. Arguments
 * are read once from left to right into a local record, and an option that takes a value also
 * consumes the argument after it. The first mistake ends the parse, and the record is handed over
 * only when the whole list has been accepted.
 */
#include "app/commandLine.h"

#include <charconv>
#include <string_view>

namespace kv {

namespace {

// Splits at the first "x" and reads both sides as whole numbers: "720x1280" gives 720 and 1280,
// while "720", "x1280", "0x10" and "720x1280x2" are refused. The width may already be written when
// the height fails, so the outputs count only when the result is true.
bool parseScreen(std::string_view s, int& w, int& h)
{
    const auto x = s.find('x');
    if (x == std::string_view::npos)
        return false;
    const auto num = [](std::string_view t, int& out) {
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        // from_chars stops at the first character that is not a digit, so the end check is what
        // refuses "1280px". A number too large for int comes back as an error code.
        return ec == std::errc() && end == t.data() + t.size() && out > 0 && out <= 16384;
    };
    return num(s.substr(0, x), w) && num(s.substr(x + 1), h);
}

} // namespace

// Written by hand, apart from the parser: a new option has to be added both here and in
// parseCommandLine, and the default screen size repeats the one in CommandLine.
std::string usageText()
{
    return "Usage: kovalen [OPTION]... [kovalen://LINK]\n"
           "Kovalen: one-to-one homework help.\n"
           "\n"
           "  --settings FILE    deployment settings (default $XDG_CONFIG_HOME/kovalen/settings.json)\n"
           "  --data-dir DIR     where the sign-in and other documents are kept\n"
           "  --temp-dir DIR     where photos and downloads are kept for a while\n"
           "  --resources DIR    the asset set (default <program dir>/../share/kovalen, in the build\n"
           "                     tree <program dir>/../assets)\n"
           "  --platform NAME    the platform name the app sees (default Linux)\n"
           "  --screen WxH       the device size in pixels (default 720x1280)\n"
           "  --headless         no window: virtual time and simulated devices\n"
           "  --drive            take driver commands on standard input (virtual time); with\n"
           "                     --headless on the stage alone, else in the real window\n"
           "  --verbose          write every console line, the routine ones too\n"
           "  --inspect          show over the window the id, kind and bounds of what is under\n"
           "                     the pointer (F12 turns it on and off in a development build)\n"
           "  --help             show this help and exit\n"
           "  --version          show the version and exit\n"
           "\n"
           "A kovalen:// link given while a window is open goes to that window.\n";
}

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
            // Advances the loop's own index so the value is not read again as an argument. It is
            // taken as it stands, even with a leading dash: "--settings --verbose" names a file
            // "--verbose".
            target = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            // Does not end the parse, so an unknown option after --help still gives an error.
            c.help = true;
        } else if (arg == "--version") {
            c.version = true;
        } else if (arg == "--verbose") {
            c.verbose = true;
        } else if (arg == "--inspect") {
            c.inspect = true;
        } else if (arg == "--headless") {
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
            // The field is a plain string, while the helper fills an optional, hence the local in
            // between.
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
    // Set only here, so an empty options tells the caller that the parse failed and error says
    // why.
    r.options = std::move(c);
    return r;
}

} // namespace kv
