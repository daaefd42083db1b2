/*
 * Converts a sheet's static frame table into the rectangles and sequences a sprite object takes,
 * then adds that sprite to a group.
 */
#include "ui/sheetSprite.h"

namespace kv {

std::vector<Rect> sheetFrames(const frames::SheetTable& sheet)
{
    std::vector<Rect> out;
    out.reserve(sheet.frames.size());
    for (const auto& f : sheet.frames)
        out.push_back(
            {static_cast<double>(f.x), static_cast<double>(f.y), static_cast<double>(f.w), static_cast<double>(f.h)});
    return out;
}

SpriteObject* addSheetSprite(Group& parent, const frames::SheetTable& sheet, const std::string& initial)
{
    std::vector<SpriteSequence> sequences;
    for (const auto& s : sheet.sequences) {
        SpriteSequence seq;
        seq.name = std::string(s.name);
        seq.start = s.start;
        seq.count = s.count;
        seq.time = s.timeMs;
        seq.loopCount = s.loops;
        sequences.push_back(std::move(seq));
    }
    // Named frames become sequences of one frame, listed after the sheet's own. They share one
    // list of names with them, so `initial` may name either kind.
    for (const auto& n : sheet.names) {
        SpriteSequence seq;
        seq.name = std::string(n.name);
        // The index counts frames on the same base as the start of a sequence above.
        seq.start = n.index;
        seq.count = 1;
        sequences.push_back(std::move(seq));
    }
    auto* sprite = parent.add<SpriteObject>(std::string(sheet.path), sheetFrames(sheet), std::move(sequences));
    sprite->setSequence(initial);
    return sprite;
}

} // namespace kv
