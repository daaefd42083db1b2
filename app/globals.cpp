/*
 * Owns the two shared records; a reset assigns in place, so references to them stay valid.
 */
#include "app/globals.h"

namespace kv {

namespace {
Globals g_globals;
GlobalVars g_globalVars;
} // namespace

Globals& globals()
{
    return g_globals;
}

GlobalVars& globalVars()
{
    return g_globalVars;
}

void resetGlobals()
{
    // Must come first, as the next line overwrites the handle.
    g_globals.timerMetaGet.cancel();
    g_globals = Globals{};
    g_globalVars = GlobalVars{};
}

} // namespace kv
