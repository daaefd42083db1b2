/*
 * Finds the open overlay's view and walks up an object's parents to tell whether the object lies
 * outside it.
 */
#include "platform/navigation/modalLayer.h"

#include "platform/display/group.h"
#include "platform/navigation/screenManager.h"
#include "platform/platform.h"

namespace kv {

const Group* modalLayer()
{
    const Platform* p = installedPlatform();
    if (!p || !p->screens)
        return nullptr;
    const Screen* overlay = p->screens->overlay();
    return overlay ? overlay->view() : nullptr;
}

bool isCoveredByModalLayer(const DisplayObject& object)
{
    const Group* layer = modalLayer();
    if (!layer)
        return false;
    // The walk starts at the object itself, so the overlay's own view counts as uncovered.
    for (const DisplayObject* o = &object; o; o = o->parent())
        if (o == layer)
            return false;
    return true;
}

} // namespace kv
