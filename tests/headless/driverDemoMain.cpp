// kovalen-driver-demo: the demo screen under the headless backend, driven over standard input and
// output. Options: --screen WxH, --data-dir DIR, --temp-dir DIR, --platform NAME, --no-drive (start,
// then exit: for timing start-up).

#include "demoScreens.h"

#include "platform/backend.h"
#include "platform/platform.h"
#include "tests/support/temporaryFolder.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    kv::BackendOptions options;
    options.argc = argc;
    options.argv = argv;
    options.drive = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--screen" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &options.screenWidth, &options.screenHeight) != 2) {
                std::cerr << "kovalen-driver-demo: --screen takes WxH\n";
                return 2;
            }
        } else if (arg == "--data-dir" && hasValue) {
            options.documentsDir = argv[++i];
        } else if (arg == "--temp-dir" && hasValue) {
            options.temporaryDir = argv[++i];
        } else if (arg == "--platform" && hasValue) {
            options.platformName = argv[++i];
        } else if (arg == "--no-drive") {
            options.drive = false;
        } else {
            std::cerr << "kovalen-driver-demo: unknown option " << arg << '\n';
            return 2;
        }
    }
    // The demo's assets are drawn anew at every start, into a folder of this run only.
    const kv::test::TemporaryFolder resources("kovalen-driver-demo");
    options.resourceDir = resources.path().string();

    auto backend = kv::makeHeadlessBackend(options);
    return backend->run([&] {
        kv::demo::writeDemoAssets(options.resourceDir);
        kv::demo::registerDemoScreens(*kv::platform().screens);
        kv::platform().screens->gotoScreen("demoPage");
    });
}
