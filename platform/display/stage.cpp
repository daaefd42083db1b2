#include "platform/display/stage.h"

#include "platform/core/errors.h"
#include "platform/display/removal.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

Stage* g_stage = nullptr;
int g_dispatchDepth = 0;

// Objects removed during an event die when the outermost dispatch is over (or earlier, by a posted reap).
struct DispatchScope {
    DispatchScope() { ++g_dispatchDepth; }
    ~DispatchScope()
    {
        if (--g_dispatchDepth == 0)
            reapRemoved();
    }
};

constexpr double kTapSlop = 10;
constexpr double kTapMaxMs = 500;
constexpr double kMultiTapMs = 350;
constexpr double kMultiTapSlop = 30;

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool isInside(const DisplayObject* inner, const DisplayObject* outer)
{
    for (const DisplayObject* o = inner; o; o = o->parent())
        if (o == outer)
            return true;
    return false;
}

// Collects, topmost first, every object at p that may take a touch. `shown` says whether every
// ancestor is visible with alpha above 0; hidden objects still take touches when marked hit-testable.
// A plain group is under p when one of its descendants is; a clipping container when p is in its clip.
void collectHits(const DisplayObject& obj, const Transform& toContent, Point p, bool shown,
                 std::vector<DisplayObject*>& out)
{
    shown = shown && obj.isVisible() && obj.alpha() > 0;
    const bool takes = shown || obj.isHitTestable();
    const Point local = toContent.inverted().map(p);
    const auto* group = dynamic_cast<const Group*>(&obj);
    if (!group) {
        const Size box = obj.contentSize();
        if (takes && Rect{0, 0, box.width, box.height}.contains(local))
            out.push_back(const_cast<DisplayObject*>(&obj));
        return;
    }
    const bool clipped = group->clip().has_value();
    if (clipped && !Rect{0, 0, group->clip()->width, group->clip()->height}.contains(local))
        return;
    const std::size_t before = out.size();
    const auto& children = group->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        collectHits(**it, (*it)->localTransform().then(toContent), p, shown, out);
    if (takes && (clipped || out.size() > before))
        out.push_back(const_cast<DisplayObject*>(&obj));
}

} // namespace

struct Stage::FingerState {
    Point start;
    double startTime = 0;
    std::vector<const DisplayObject*> tapCandidates; // compared, never dereferenced
};

Stage::Stage(double contentWidth, double contentHeight)
    : m_width(contentWidth), m_height(contentHeight), m_actual{0, 0, contentWidth, contentHeight}
{
    g_stage = this;
}

Stage::~Stage()
{
    if (g_stage == this)
        g_stage = nullptr;
    reapRemoved();
}

Stage* Stage::current()
{
    return g_stage;
}

std::vector<DisplayObject*> Stage::hitStack(Point p) const
{
    std::vector<DisplayObject*> out;
    collectHits(*this, localTransform(), p, true, out);
    return out;
}

DisplayObject* Stage::hitTest(Point p) const
{
    for (DisplayObject* o : hitStack(p))
        if (o->hasInputListener())
            return o;
    return nullptr;
}

void Stage::setFocus(DisplayObject* obj, int finger)
{
    DisplayObject* previous = focus(finger);
    if (obj)
        m_focus[finger] = obj;
    else
        m_focus.erase(finger);
    // Whoever loses a finger mid-touch (a row handing over to its scroll view) hears that it ended.
    if (previous && previous != obj && obj && previous->onTouch() && m_fingers.count(finger)) {
        TouchEvent cancel;
        cancel.phase = TouchPhase::Cancelled;
        cancel.finger = finger;
        cancel.xStart = m_fingers[finger]->start.x;
        cancel.yStart = m_fingers[finger]->start.y;
        cancel.x = cancel.xStart;
        cancel.y = cancel.yStart;
        cancel.target = previous;
        if (auto* p = installedPlatform())
            cancel.time = p->scheduler.now();
        auto listener = previous->onTouch();
        guarded("touch", [&] { listener(cancel); });
    }
}

DisplayObject* Stage::focus(int finger) const
{
    auto it = m_focus.find(finger);
    return it == m_focus.end() ? nullptr : it->second;
}

void Stage::forget(const DisplayObject* obj)
{
    for (auto it = m_focus.begin(); it != m_focus.end();)
        it = isInside(it->second, obj) ? m_focus.erase(it) : std::next(it);
    if (m_lastTap.target && isInside(m_lastTap.target, obj))
        m_lastTap = {};
    for (auto& [finger, state] : m_fingers)
        std::erase(state->tapCandidates, obj);
}

bool Stage::dispatchTouch(TouchEvent e)
{
    DispatchScope scope;
    if (auto* p = installedPlatform())
        e.time = p->scheduler.now();

    // With multi-touch off a second finger does not exist for the scene until the first one is up.
    if (!m_multitouch) {
        const bool otherDown =
            std::any_of(m_fingers.begin(), m_fingers.end(), [&](const auto& f) { return f.first != e.finger; });
        if (otherDown || (e.phase != TouchPhase::Began && !m_fingers.count(e.finger)))
            return false;
    }

    if (e.phase == TouchPhase::Began) {
        auto state = std::make_unique<FingerState>();
        state->start = {e.x, e.y};
        state->startTime = e.time;
        for (DisplayObject* o : hitStack({e.x, e.y}))
            if (o->onTap())
                state->tapCandidates.push_back(o);
        m_fingers[e.finger] = std::move(state);
    } else if (!m_fingers.count(e.finger)) {
        return false; // the finger went down before multi-touch was switched on, or never went down
    }
    FingerState& finger = *m_fingers[e.finger];
    e.xStart = finger.start.x;
    e.yStart = finger.start.y;

    // The tap of a release lands on what was under the finger at the release, not on what is left once
    // the release's own handler ran (a text that hides itself to show its field).
    std::vector<DisplayObject*> tapStack;
    if (e.phase == TouchPhase::Ended && !finger.tapCandidates.empty())
        tapStack = hitStack({e.x, e.y});

    bool consumed = false;
    auto deliver = [&](DisplayObject* obj) {
        TouchEvent ev = e;
        ev.target = obj;
        auto listener = obj->onTouch();
        bool answer = true; // a listener that failed is taken as having handled the touch
        guarded("touch", [&] { answer = listener(ev); });
        return answer;
    };

    if (DisplayObject* focused = focus(e.finger)) {
        consumed = focused->onTouch() ? deliver(focused) : false;
    } else {
        for (DisplayObject* obj : hitStack({e.x, e.y})) {
            // The stack was taken before the listeners ran; one of them may have removed an object below.
            if (!obj->onTouch() || !obj->isOnStage())
                continue;
            if (deliver(obj)) {
                consumed = true;
                break;
            }
        }
    }

    const bool ends = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled;
    if (e.phase == TouchPhase::Ended && m_fingers.count(e.finger)) {
        FingerState& f = *m_fingers[e.finger];
        const Point at{e.x, e.y};
        if (distance(at, f.start) <= kTapSlop && e.time - f.startTime <= kTapMaxMs) {
            for (DisplayObject* obj : tapStack) {
                // Only candidates are alive for sure (a destroyed object leaves them): compare first.
                if (std::find(f.tapCandidates.begin(), f.tapCandidates.end(), obj) == f.tapCandidates.end() ||
                    !obj->onTap())
                    continue;
                const bool repeat = m_lastTap.target == obj && e.time - m_lastTap.time <= kMultiTapMs &&
                                    distance(at, m_lastTap.at) <= kMultiTapSlop;
                m_lastTap = {e.time, at, obj, repeat ? m_lastTap.count + 1 : 1};
                TapEvent tap{e.x, e.y, m_lastTap.count, obj};
                auto listener = obj->onTap();
                bool answer = true;
                guarded("tap", [&] { answer = listener(tap); });
                consumed = consumed || answer;
                if (answer)
                    break;
            }
        }
    }
    if (ends) {
        m_fingers.erase(e.finger);
        m_focus.erase(e.finger);
    }
    return consumed;
}

bool Stage::dispatchWheel(WheelEvent e)
{
    DispatchScope scope;
    if (auto* p = installedPlatform())
        e.time = p->scheduler.now();
    for (DisplayObject* obj : hitStack({e.x, e.y})) {
        if (!obj->onWheel() || !obj->isOnStage())
            continue;
        WheelEvent ev = e;
        ev.target = obj;
        auto listener = obj->onWheel();
        bool consumed = true;
        guarded("wheel", [&] { consumed = listener(ev); });
        if (consumed)
            return true;
    }
    return false;
}

Stage::KeyListenerId Stage::addKeyListener(KeyListener l)
{
    const KeyListenerId id = m_nextKeyId++;
    m_keyListeners.emplace_back(id, std::move(l));
    return id;
}

void Stage::removeKeyListener(KeyListenerId id)
{
    std::erase_if(m_keyListeners, [&](const auto& entry) { return entry.first == id; });
}

bool Stage::dispatchKey(const KeyEvent& e)
{
    DispatchScope scope;
    std::vector<KeyListenerId> order;
    for (auto it = m_keyListeners.rbegin(); it != m_keyListeners.rend(); ++it)
        order.push_back(it->first);
    for (KeyListenerId id : order) {
        auto it = std::find_if(m_keyListeners.begin(), m_keyListeners.end(),
                               [&](const auto& entry) { return entry.first == id; });
        if (it == m_keyListeners.end())
            continue; // removed by a listener asked before it
        auto listener = it->second;
        bool consumed = false;
        guarded("key", [&] { consumed = listener(e); });
        if (consumed)
            return true;
    }
    return false;
}

} // namespace kv
