#include "platform/headless/guiApplication.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <string>

namespace kv {

void ensureGuiApplication(const BackendOptions& options)
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to argc and argv for the life of the application object.
    static int argc = 1;
    static std::string program = options.argc > 0 && options.argv ? options.argv[0] : "kovalen";
    static char* argv[] = {program.data(), nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

} // namespace kv
