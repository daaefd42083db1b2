#include "platform/qt/windowModule.h"

#include "platform/headless/headlessBackend.h"
#include "platform/qt/drivenWindow.h"
#include "platform/qt/qtBackend.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT kv::Backend* kv_createWindowBackend(const kv::BackendOptions* options, bool driven)
{
    if (!driven)
        return new kv::QtBackend(*options);
    // Driven with no display to show it on (a server, CI), the window is drawn all the same, off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    kv::ensureQtApplication(*options);
    return new kv::HeadlessBackend(*options, kv::makeWindowSurface);
}
