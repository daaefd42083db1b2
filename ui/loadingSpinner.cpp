/*
 * Converts the generated frame table into the sprite types of the display layer and adds a sprite
 * that is already playing. Name, start, count, time and loops come from the table, so a
 * regenerated sheet needs no change here.
 */
#include "ui/loadingSpinner.h"

#include "assets/frames.h"

namespace kv {

std::vector<Rect> loadingSheetFrames()
{
    std::vector<Rect> frames;
    frames.reserve(frames::kLoadingSheet.frames.size());
    for (const frames::FrameRect& f : frames::kLoadingSheet.frames)
        frames.push_back({double(f.x), double(f.y), double(f.w), double(f.h)});
    return frames;
}

SpriteObject* addLoadingSpinner(Group& parent, double x, double y, double scale)
{
    // Takes the first sequence of the sheet, so the table must hold at least one.
    const frames::Sequence& loading = frames::kLoadingSheet.sequences.front();
    SpriteSequence spin;
    spin.name = std::string(loading.name);
    spin.start = loading.start;
    spin.count = loading.count;
    spin.time = loading.timeMs;
    spin.loopCount = loading.loops;
    auto* sprite = parent.add<SpriteObject>(std::string(frames::kLoadingSheet.path), loadingSheetFrames(),
                                            std::vector<SpriteSequence>{spin});
    // Selected before play(), so the sprite starts in this sequence.
    sprite->setSequence(spin.name);
    sprite->setScale(scale);
    sprite->setPosition(x, y);
    sprite->play();
    return sprite;
}

} // namespace kv
