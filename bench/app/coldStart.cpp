// Cold start of the Qt build: the same start as kovalen (settings file, backend, every screen,
// start-up), leaving the event loop right after the first paint of the window, which shows the splash.
// Usage: app_cold_start SETTINGS_FILE DATA_DIR TEMP_DIR RESOURCE_DIR. Prints the peak RSS in kB.

#include "app/application.h"
#include "app/settings.h"
#include "platform/backend.h"
#include "screens/screens.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType() && !m_seen) {
            m_seen = true;
            // Leave once this paint event has been delivered.
            QTimer::singleShot(0, [] { QApplication::exit(0); });
        }
        return false;
    }

private:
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
    auto backend = kv::makeQtBackend(b);
    FirstPaint filter;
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
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return rc;
}
