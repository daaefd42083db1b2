// kovalen: picks the backend, loads the settings and runs the application.

#include "app/application.h"
#include "app/commandLine.h"
#include "app/settings.h"
#include "platform/backend.h"
#include "screens/screens.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An empty variable counts as unset: with TMPDIR="" the caller still gets /tmp, not a path that
// starts at the root.
std::string envOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// Reads the link /proc/self/exe, which names the running binary even when the shell found it
// through PATH; argv0, made absolute against the working directory, serves only when that read
// fails.
std::string executableDir(const char* argv0)
{
    std::error_code ec;
    auto self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        self = fs::absolute(argv0, ec);
    return self.parent_path().string();
}

bool ensureDir(const std::string& dir)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The error code decides, not the return value: create_directories returns false for a
    // directory that already exists, which is no failure here.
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
    // A binary in /opt/k/bin gets /opt/k/bin/../assets unless the command line names a folder.
    b.resourceDir = o.resourceDir.value_or(executableDir(argv[0]) + "/../assets");
    b.documentsDir = o.dataDir.value_or(envOr("XDG_DATA_HOME", home + "/.local/share") + "/kovalen");
    // User 1000 without TMPDIR gets /tmp/kovalen-1000; the number keeps the users' folders apart.
    b.temporaryDir = o.tempDir.value_or(envOr("TMPDIR", "/tmp") + "/kovalen-" + std::to_string(getuid()));
    b.platformName = o.platformName;
    b.screenWidth = o.screenWidth;
    b.screenHeight = o.screenHeight;
    b.launchUrl = o.launchUrl;
    b.drive = o.drive;
    b.caCertificate = settings.caCertificate.value_or("");
    for (const auto& dir : {b.documentsDir, b.temporaryDir}) {
        if (!ensureDir(dir)) {
            std::cerr << "kovalen: cannot create the directory " << dir << "\n";
            return 2;
        }
    }

    auto backend = o.headless ? kv::makeHeadlessBackend(b) : kv::makeQtBackend(b);
    // The callback holds settings by reference, which works because that local of main outlives
    // the run() call. Both registrations come before startApplication().
    return backend->run([&settings] {
        auto& screens = *kv::platform().screens;
        kv::registerAppScreens(screens);
        kv::registerScreens(screens);
        kv::startApplication(settings);
    });
}
