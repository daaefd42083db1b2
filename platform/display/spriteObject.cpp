/*
 * Derives a playing sprite's frame from the scheduler's clock: positionAt() turns the time since
 * m_startedAt into an index counted from m_startIndex. play() enters the sprite in a shared set
 * that playingSpritesShown() walks, and pause() or the destructor takes it out. While the sprite
 * is not playing, the stored m_frameIndex is the answer.
 */
#include "platform/display/shapes.h"

#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kv {

namespace {

// Never below 1, since positionAt() divides by it and takes a remainder.
int sequenceLength(const SpriteSequence& s)
{
    return s.frames.empty() ? std::max(1, s.count) : static_cast<int>(s.frames.size());
}

// Every playing sprite, for the window's frames (a handful at most: the spinners on screen).
std::set<SpriteObject*>& playingSprites()
{
    static std::set<SpriteObject*> sprites;
    return sprites;
}

double clockNow()
{
    const Platform* p = installedPlatform();
    return p ? p->scheduler.now() : 0;
}

} // namespace

SpriteObject::SpriteObject(std::string sheetPath, std::vector<Rect> frames, std::vector<SpriteSequence> sequences)
    : m_sheet(std::move(sheetPath)), m_frames(std::move(frames)), m_sequences(std::move(sequences))
{
    if (!m_sequences.empty())
        m_sequence = m_sequences.front().name;
    m_framesAlike = std::all_of(m_frames.begin(), m_frames.end(), [&](const Rect& f) {
        return f.width == m_frames.front().width && f.height == m_frames.front().height;
    });
}

SpriteObject::~SpriteObject()
{
    // The set holds raw pointers, so a destroyed sprite must not stay in it.
    playingSprites().erase(this);
}

const SpriteSequence* SpriteObject::current() const
{
    auto it = std::find_if(m_sequences.begin(), m_sequences.end(), [&](const auto& s) { return s.name == m_sequence; });
    return it == m_sequences.end() ? nullptr : &*it;
}

Size SpriteObject::contentSize() const
{
    const int f = sheetFrame();
    if (f < 1 || f > static_cast<int>(m_frames.size()))
        return {};
    return {m_frames[static_cast<std::size_t>(f - 1)].width, m_frames[static_cast<std::size_t>(f - 1)].height};
}

int SpriteObject::sheetFrame() const
{
    const SpriteSequence* s = current();
    const int index = frameIndex();
    if (!s)
        return index;
    if (!s->frames.empty())
        return s->frames[static_cast<std::size_t>(std::clamp(index, 1, sequenceLength(*s)) - 1)];
    // Both numbers are 1-based: start 5 with index 3 gives sheet frame 7.
    return s->start + index - 1;
}

bool SpriteObject::isPlaying() const
{
    return m_playing && !positionAt(clockNow()).ended;
}

int SpriteObject::frameIndex() const
{
    return m_playing ? positionAt(clockNow()).index : m_frameIndex;
}

SpriteObject::Position SpriteObject::positionAt(double now) const
{
    const SpriteSequence* s = current();
    if (!s)
        return {m_frameIndex, false};
    const int n = sequenceLength(*s);
    // With time 1000 and 4 frames each lasts 250 ms, so 600 ms after the start 2 steps have
    // passed. A time of 0 or less falls back to 1 ms a frame.
    const double frameMs = s->time > 0 ? s->time / n : 1;
    // The small addend keeps a quotient that rounding left just below a whole number from showing
    // the previous frame.
    const long steps = static_cast<long>(std::floor((now - m_startedAt) / frameMs + 1e-9));
    const long position = (m_startIndex - 1) + steps; // frames shown since the first loop began
    // With 4 frames and 2 loops, position 8 is the end, and the sprite rests on frame 4. A start
    // index above 1 counts as frames already shown, so the first loop is shorter.
    if (s->loopCount > 0 && position >= static_cast<long>(n) * s->loopCount)
        return {n, true};
    return {static_cast<int>(position % n) + 1, false};
}

// Fixes the frame reached so far, as a stop does.
void SpriteObject::settle()
{
    if (m_playing)
        m_frameIndex = positionAt(clockNow()).index;
}

bool SpriteObject::playingSpritesShown()
{
    const double now = clockNow();
    bool shown = false;
    // Paused only after the walk, because pause() erases from the set being iterated.
    std::vector<SpriteObject*> ended;
    for (SpriteObject* sprite : playingSprites()) {
        const Position at = sprite->positionAt(now);
        if (at.ended)
            ended.push_back(sprite);
        if (!sprite->isEffectivelyVisible())
            continue;
        shown = shown || !at.ended;
        if (at.index != sprite->m_reportedIndex) {
            sprite->m_reportedIndex = at.index;
            sprite->markChanged();
        }
    }
    for (SpriteObject* sprite : ended)
        sprite->pause();
    return shown;
}

void SpriteObject::setSequence(const std::string& name)
{
    // The playing state is left alone: a playing sprite runs on from frame 1 of the new sequence.
    m_sequence = name;
    m_frameIndex = 1;
    m_startIndex = 1;
    if (Platform* p = installedPlatform())
        m_startedAt = p->scheduler.now();
    markChanged();
}

void SpriteObject::play()
{
    Platform* p = installedPlatform();
    if (isPlaying() || !p)
        return;
    pause(); // a sequence that ran out of loops is still marked as playing until it is next looked at
    // For a finished sequence pause() has just settled m_frameIndex on the last frame, which the
    // restart test relies on.
    const SpriteSequence* s = current();
    // A finished sequence with a loop count starts over, as a replayed animation does.
    if (s && s->loopCount > 0 && m_frameIndex >= sequenceLength(*s))
        m_frameIndex = 1;
    m_playing = true;
    m_startedAt = p->scheduler.now();
    m_startIndex = m_frameIndex;
    m_reportedIndex = m_frameIndex;
    playingSprites().insert(this);
    // The window learns of a sprite to animate at its next frame: a scene change asks it for one.
    markChanged();
}

void SpriteObject::pause()
{
    if (!m_playing)
        return;
    // Must come before the flag is cleared, as settle() does nothing for a sprite that is not
    // playing.
    settle();
    m_playing = false;
    playingSprites().erase(this);
}

void SpriteObject::setFrame(int indexInSequence)
{
    const SpriteSequence* s = current();
    m_frameIndex = s ? std::clamp(indexInSequence, 1, sequenceLength(*s)) : std::max(1, indexInSequence);
    // Index and start time move together, so a playing sprite carries on from the chosen frame.
    m_startIndex = m_frameIndex;
    if (Platform* p = installedPlatform())
        m_startedAt = p->scheduler.now();
    markChanged();
}

} // namespace kv
