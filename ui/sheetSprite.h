#pragma once
// Sprites cut from the sheets of the asset set, with the frame table and the sequences of assets/frames.h.

#include "assets/frames.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"

#include <string>
#include <vector>

namespace kv {

[[nodiscard]] std::vector<Rect> sheetFrames(const frames::SheetTable& sheet);

// A sprite of the sheet with the sheet's own sequences, plus one single-frame sequence per named frame
// (so setSequence("playBtn") shows that frame), standing still on `initial`.
SpriteObject* addSheetSprite(Group& parent, const frames::SheetTable& sheet, const std::string& initial);

} // namespace kv
