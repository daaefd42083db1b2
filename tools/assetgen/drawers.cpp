/*
 * Gathers the four groups of drawers into one table keyed by path.
 */
#include "drawers.h"

namespace kv::assetgen {

DrawerTable allDrawers()
{
    DrawerTable table;
    addControlDrawers(table);
    addIconDrawers(table);
    addPageDrawers(table);
    addSheetDrawers(table);
    return table;
}

} // namespace kv::assetgen
