/*
 * Plays named frame sequences from a sprite sheet. The place is kept as a 1-based index within the
 * current sequence and turned into a sheet frame only on request. While playing, a scheduler
 * listener recomputes that index from the time elapsed since a start time and start index, so a
 * late tick skips frames instead of slowing the animation. Changing sequence or frame resets that
 * pair, and playback goes on from there.
 */
#include "platform/display/shapes.h"

#include "platform/platform.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// An explicit frame list wins over count. The result is at least 1, which onFrame needs to divide
// by it.
int sequenceLength(const SpriteSequence& s)
{
    return s.frames.empty() ? std::max(1, s.count) : static_cast<int>(s.frames.size());
}

} // namespace

SpriteObject::SpriteObject(std::string sheetPath, std::vector<Rect> frames, std::vector<SpriteSequence> sequences)
    : m_sheet(std::move(sheetPath)), m_frames(std::move(frames)), m_sequences(std::move(sequences))
{
    if (!m_sequences.empty())
        m_sequence = m_sequences.front().name;
}

SpriteObject::~SpriteObject()
{
    // The listener captures this, so it must not outlive the object.
    if (m_frameListener)
        if (Platform* p = installedPlatform())
            p->scheduler.removeFrameListener(m_frameListener);
}

const SpriteSequence* SpriteObject::current() const
{
    auto it = std::find_if(m_sequences.begin(), m_sequences.end(), [&](const auto& s) { return s.name == m_sequence; });
    return it == m_sequences.end() ? nullptr : &*it;
}

Size SpriteObject::contentSize() const
{
    const int f = sheetFrame();
    // Sheet frames count from 1; one outside the sheet gives an empty size.
    if (f < 1 || f > static_cast<int>(m_frames.size()))
        return {};
    return {m_frames[static_cast<std::size_t>(f - 1)].width, m_frames[static_cast<std::size_t>(f - 1)].height};
}

int SpriteObject::sheetFrame() const
{
    const SpriteSequence* s = current();
    if (!s)
        return m_frameIndex;
    if (!s->frames.empty())
        return s->frames[static_cast<std::size_t>(std::clamp(m_frameIndex, 1, sequenceLength(*s)) - 1)];
    // With start 5, index 3 is sheet frame 7.
    return s->start + m_frameIndex - 1;
}

void SpriteObject::setSequence(const std::string& name)
{
    m_sequence = name;
    m_frameIndex = 1;
    m_startIndex = 1;
    if (Platform* p = installedPlatform())
        m_startedAt = p->scheduler.now();
    markSceneChanged();
}

void SpriteObject::play()
{
    Platform* p = installedPlatform();
    if (m_playing || !p)
        return;
    const SpriteSequence* s = current();
    // A finished sequence with a loop count starts over, as a replayed animation does.
    if (s && s->loopCount > 0 && m_frameIndex >= sequenceLength(*s))
        m_frameIndex = 1;
    m_playing = true;
    m_startedAt = p->scheduler.now();
    // Resuming counts from the frame shown at the pause.
    m_startIndex = m_frameIndex;
    m_frameListener = p->scheduler.addFrameListener([this](double now) { onFrame(now); });
}

void SpriteObject::pause()
{
    if (!m_playing)
        return;
    m_playing = false;
    if (Platform* p = installedPlatform())
        p->scheduler.removeFrameListener(m_frameListener);
    // Zero tells the destructor that no listener is left to remove.
    m_frameListener = 0;
}

void SpriteObject::setFrame(int indexInSequence)
{
    const SpriteSequence* s = current();
    m_frameIndex = s ? std::clamp(indexInSequence, 1, sequenceLength(*s)) : std::max(1, indexInSequence);
    m_startIndex = m_frameIndex;
    if (Platform* p = installedPlatform())
        m_startedAt = p->scheduler.now();
    markSceneChanged();
}

void SpriteObject::onFrame(double now)
{
    const SpriteSequence* s = current();
    if (!s)
        return;
    const int n = sequenceLength(*s);
    // The time covers one whole loop: 800 over 8 frames gives 100 each.
    const double frameMs = s->time > 0 ? s->time / n : 1;
    // The small addition keeps rounding just below a whole number from losing a step.
    const long steps = static_cast<long>(std::floor((now - m_startedAt) / frameMs + 1e-9));
    const long position = (m_startIndex - 1) + steps; // frames shown since the first loop began
    int index = static_cast<int>(position % n) + 1;
    // With 4 frames and 2 loops, position 8 ends playback on frame 4 instead of wrapping to 1.
    if (s->loopCount > 0 && position >= static_cast<long>(n) * s->loopCount) {
        index = n;
        pause();
    }
    if (index != m_frameIndex) {
        m_frameIndex = index;
        markSceneChanged();
    }
}

} // namespace kv
