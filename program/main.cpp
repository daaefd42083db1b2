// kovalen: picks the backend, loads the settings and runs the application.

#include "app/application.h"
#include "app/commandLine.h"
#include "app/privateFolder.h"
#include "app/settings.h"
#include "platform/backend.h"
#include "program/registerScreens.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string envOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string executableDir(const char* argv0)
{
    std::error_code ec;
    auto self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        self = fs::absolute(argv0, ec);
    return self.parent_path().string();
}

// The asset set: where the installed layout puts it relative to the program, else beside the build
// tree's program (build/<preset>/assets).
std::string defaultResourceDir(const std::string& programDir)
{
    std::error_code ec;
    const std::string installed = programDir + "/" KOVALEN_ASSETS_FROM_PROGRAM;
    if (fs::exists(installed + "/manifest.json", ec))
        return installed;
    return programDir + "/../assets";
}

bool ensureDir(const std::string& dir)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        return false;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const auto cl = kv::parseCommandLine(argc, argv);
    if (!cl.options) {
        std::cerr << "kovalen: " << cl.error << "\n";
        return 2;
    }
    const auto& o = *cl.options;
    if (o.help) {
        std::cout << kv::usageText();
        return 0;
    }
    if (o.version) {
        std::cout << "kovalen " KOVALEN_VERSION "\n";
        return 0;
    }

    const std::string settingsPath = o.settingsFile.value_or(kv::defaultSettingsPath());
    const auto loaded = kv::loadSettingsFile(settingsPath);
    if (!loaded.settings) {
        std::cerr << "kovalen: " << loaded.error << "\n";
        return 2;
    }
    const kv::Settings settings = *loaded.settings;

    const std::string home = envOr("HOME", ".");
    kv::BackendOptions b;
    b.argc = argc;
    b.argv = argv;
    b.resourceDir = o.resourceDir ? *o.resourceDir : defaultResourceDir(executableDir(argv[0]));
    // A headless or driven run without the options gets fresh private folders from its session, removed
    // at the end, so a test or a script never touches the user's own record.
    const bool ownRun = o.headless || o.drive;
    if (o.dataDir || !ownRun)
        b.documentsDir = o.dataDir.value_or(envOr("XDG_DATA_HOME", home + "/.local/share") + "/kovalen");
    kv::PrivateFolder temporary;
    if (o.tempDir || !ownRun) {
        temporary = kv::temporaryFolder(o.tempDir, envOr("XDG_RUNTIME_DIR", ""), envOr("TMPDIR", "/tmp"));
        if (!temporary.error.empty()) {
            std::cerr << "kovalen: " << temporary.error << "\n";
            return 2;
        }
        b.temporaryDir = temporary.path;
    }
    // What can be made again (the splash as drawn): beside the data when a folder is given, so a test's
    // runs keep to themselves, else the user's cache folder.
    if (!ownRun) {
        b.cacheDir = o.dataDir ? *o.dataDir + "/cache" : envOr("XDG_CACHE_HOME", home + "/.cache") + "/kovalen";
        // The window's place between starts: state of this machine's desktop, neither data nor cache.
        b.stateDir = o.dataDir ? *o.dataDir + "/state" : envOr("XDG_STATE_HOME", home + "/.local/state") + "/kovalen";
    }
    b.platformName = o.platformName;
    b.screenWidth = o.screenWidth;
    b.screenHeight = o.screenHeight;
    b.launchUrl = o.launchUrl;
    b.drive = o.drive;
    b.verbose = o.verbose;
    b.inspect = o.inspect;
    b.singleInstance = !ownRun;
    b.caCertificate = settings.caCertificate.value_or("");
    if (!b.documentsDir.empty() && !ensureDir(b.documentsDir)) {
        std::cerr << "kovalen: cannot create the directory " << b.documentsDir << "\n";
        return 2;
    }

    int exitCode = 0;
    {
        // Only the person's window is single: a second start hands its link to the open window and ends.
        if (!ownRun && kv::handToRunningWindow(o.launchUrl))
            return 0;

        auto backend = o.headless ? kv::makeHeadlessBackend(b)
                       : o.drive  ? kv::makeDrivenWindowBackend(b)
                                  : kv::makeQtBackend(b);
        exitCode = !backend ? 2 : backend->run([&settings] {
            auto& screens = *kv::platform().screens;
            kv::registerAppScreens(screens);
            kv::registerScreens(screens);
            kv::startApplication(settings);
        });
    }
    if (temporary.fresh) {
        std::error_code ec;
        fs::remove_all(temporary.path, ec);
    }
    return exitCode;
}
