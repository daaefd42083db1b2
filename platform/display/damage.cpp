/*
 * Collects what must be painted again between two calls of take(). A change records the object's
 * last drawn place at once and lists the object itself; take() adds where each listed object is by
 * then and starts afresh. While everything is damaged both lists stay empty and further reports
 * return early.
 */
#include "platform/display/damage.h"

#include "platform/display/displayObject.h"

namespace kv {

namespace {

struct State {
    bool everything = true;              // the first frame paints it all
    std::vector<DisplayObject*> objects; // a destroyed one's slot is null
    std::vector<Rect> areas;
};

State& state()
{
    static State s;
    return s;
}

void dropObjects(State& s)
{
    // forget() nulls an entry without shortening the list, so this walk stays valid.
    for (DisplayObject* o : s.objects)
        if (o)
            Damage::forget(*o);
    s.objects.clear();
    s.areas.clear();
}

} // namespace

void Damage::objectChanged(DisplayObject& object)
{
    State& s = state();
    if (s.everything || object.m_damageSlot != DisplayObject::kNoDamageSlot)
        return;
    if (s.objects.size() >= kMostObjects)
        return everything();
    areaChanged(object.drawnBounds());
    // areaChanged() may just have reached its limit and emptied the lists; nothing may be listed
    // after that.
    if (s.everything)
        return;
    object.m_damageSlot = s.objects.size();
    s.objects.push_back(&object);
}

void Damage::areaChanged(const Rect& area)
{
    State& s = state();
    if (s.everything || area.isEmpty())
        return;
    if (s.areas.size() >= kMostAreas)
        return everything();
    s.areas.push_back(area);
}

void Damage::everything()
{
    State& s = state();
    dropObjects(s);
    s.everything = true;
}

void Damage::forget(DisplayObject& object)
{
    if (object.m_damageSlot == DisplayObject::kNoDamageSlot)
        return;
    // Nulled, not erased: the other objects' slots are indexes into this list.
    state().objects[object.m_damageSlot] = nullptr;
    object.m_damageSlot = DisplayObject::kNoDamageSlot;
}

Damage::Areas Damage::take()
{
    State& s = state();
    Areas taken;
    taken.everything = s.everything;
    if (!s.everything) {
        taken.areas = std::move(s.areas);
        // Where each changed object is now, as far as a person can see it (inside its clipping windows).
        for (DisplayObject* o : s.objects)
            if (o) {
                const Rect now = o->visibleBounds();
                if (!now.isEmpty())
                    taken.areas.push_back(now);
            }
    }
    // Gives the slots back, or a listed object's next change would be ignored as already known.
    dropObjects(s);
    s.everything = false;
    return taken;
}

} // namespace kv
