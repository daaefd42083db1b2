#include "platform/qt/runtimeModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace kv {

namespace {

// The window module is opened before there is an application object to ask.
QString programDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

} // namespace

void* moduleFunction(const QString& buildDir, const QString& name, const char* symbol)
{
    // Installed, the modules sit at a fixed place relative to the program (an unpacked package runs from
    // any folder); in the build tree, and for the tests' own executables, they are where the build put them.
    const QStringList places = {programDir() + "/" KV_MODULES_FROM_PROGRAM "/lib" + name, buildDir + "/lib" + name};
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
