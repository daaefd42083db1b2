// Cold start of the Qt build: the same start as kovalen (settings file, backend, every screen,
// start-up) up to the first paint of the window, which shows the splash. It ends the process the moment
// that paint has been done; with --settle it leaves through the event loop instead, after what the
// paint set going (the window icon, the network module): the start as far as the app is ready to talk.
// Usage: app_cold_start SETTINGS_FILE DATA_DIR TEMP_DIR RESOURCE_DIR [--settle]. Prints the peak RSS in kB.

#include "app/application.h"
#include "app/settings.h"
#include "platform/backend.h"
#include "program/registerScreens.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/resource.h>

namespace {

// KV_COLD_START_SMAPS=FILE: a copy of /proc/self/smaps at the end, to see whose pages the peak holds.
void saveMemoryMap()
{
    const char* to = std::getenv("KV_COLD_START_SMAPS");
    if (!to)
        return;
    std::ifstream in("/proc/self/smaps", std::ios::binary);
    std::ofstream(to, std::ios::binary) << in.rdbuf();
}

void printPeakMemory()
{
    saveMemoryMap();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    std::fflush(stdout);
}

class FirstPaint : public QObject {
public:
    explicit FirstPaint(bool settle) : m_settle(settle) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Paint || !o->isWidgetType() || m_seen)
            return false;
        m_seen = true;
        if (m_settle) {
            // Leave once this paint event and what it posts have been handled.
            QTimer::singleShot(0, [] { QApplication::exit(0); });
            return false;
        }
        QCoreApplication::sendEvent(o, e); // the paint itself, now (this filter lets it through)
        printPeakMemory();
        std::_Exit(0);
    }

private:
    bool m_settle;
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s SETTINGS DATA_DIR TEMP_DIR RESOURCE_DIR\n", argv[0]);
        return 2;
    }
    const auto loaded = kv::loadSettingsFile(argv[1]);
    if (!loaded.settings) {
        std::fprintf(stderr, "%s\n", loaded.error.c_str());
        return 2;
    }
    kv::BackendOptions b;
    b.argc = 1;
    b.argv = argv;
    b.documentsDir = argv[2];
    b.temporaryDir = argv[3];
    b.resourceDir = argv[4];
    // As a start after the first, with the splash as an earlier run drew it; KV_COLD_START_FIRST=1 for
    // the first start of all (decoded from the JPEG, and nothing stored).
    if (!std::getenv("KV_COLD_START_FIRST"))
        b.cacheDir = std::string(argv[2]) + "/cache";
    auto backend = kv::makeQtBackend(b);
    FirstPaint filter(argc > 5 && std::string_view(argv[5]) == "--settle");
    qApp->installEventFilter(&filter);
    const auto settings = *loaded.settings;
    const bool bare = std::getenv("KV_COLD_START_BARE") != nullptr; // the backend alone, for comparison
    const int rc = backend->run([&settings, bare] {
        if (bare)
            return;
        auto& screens = *kv::platform().screens;
        kv::registerAppScreens(screens);
        kv::registerScreens(screens);
        kv::startApplication(settings);
    });
    printPeakMemory();
    return rc;
}
