#include "platform/qt/runtimeModule.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

namespace kv {

void* moduleFunction(const QString& buildDir, const QString& name, const char* symbol)
{
    // Installed, the modules sit at a fixed place relative to the program (an unpacked package runs from
    // any folder); in the build tree, and for the tests' own executables, they are where the build put them.
    const QStringList places = {QCoreApplication::applicationDirPath() + "/" KV_MODULES_FROM_PROGRAM "/lib" + name,
                                buildDir + "/lib" + name};
    for (const QString& place : places) {
        QLibrary library(place);
        if (!library.load())
            continue;
        if (auto function = reinterpret_cast<void*>(library.resolve(symbol)))
            return function;
    }
    return nullptr;
}

} // namespace kv
