/*
 * Walks the candidate paths until one library both loads and exports the symbol.
 */
#include "platform/qt/runtimeModule.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

namespace kv {

void* moduleFunction(const QString& buildDir, const QString& name, const char* symbol)
{
    const QStringList places = {buildDir + "/lib" + name, QCoreApplication::applicationDirPath() + "/lib" + name};
    for (const QString& place : places) {
        QLibrary library(place);
        if (!library.load())
            continue;
        // Destroying the local QLibrary does not unload the module, so the returned pointer
        // outlives this loop.
        if (auto function = reinterpret_cast<void*>(library.resolve(symbol)))
            return function;
    }
    return nullptr;
}

} // namespace kv
