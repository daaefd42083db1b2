#pragma once
// The loading spinner: images/loadingSheet.png (512 x 1024) with 31 frames of 101 x 99, five to a row,
// playing frames 1..31 in 1000 ms, repeated until removed.

#include "platform/display/group.h"
#include "platform/display/shapes.h"

namespace kv {

inline constexpr const char* kLoadingSheet = "images/loadingSheet.png";

// The 31 frame rectangles of the sheet, left to right and top to bottom.
[[nodiscard]] std::vector<Rect> loadingSheetFrames();

// Adds a playing spinner centred at (x, y), scaled (0.4 for content, 0.3 in the question lists).
SpriteObject* addLoadingSpinner(Group& parent, double x, double y, double scale = 0.4);

} // namespace kv
