#pragma once
// The modules the executable loads at run time (kv_window, kv_network, kv_media, kv_jpeg, kv_webpage) so
// that it never links the libraries behind them: each is looked for where the installed layout puts it
// relative to the program (<program dir>/../lib/<multiarch>/kovalen), then where the build puts it.

#include <QString>

namespace kv {

// The function `symbol` of the module libNAME.so in the installed module folder, else in buildDir;
// nullptr when neither has it. The library stays loaded for the life of the process, like Qt's own
// plugins (WebEngine does not survive being unloaded).
[[nodiscard]] void* moduleFunction(const QString& buildDir, const QString& name, const char* symbol);

} // namespace kv
