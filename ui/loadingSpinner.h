#pragma once
// The loading spinner: images/loadingSheet.png, its frames and its "loading" sequence (31 frames in
// 1000 ms, repeated until removed) as the asset generator drew them (assets/frames.h), so the app cuts
// exactly the pictures the sheet holds.

#include "platform/display/group.h"
#include "platform/display/shapes.h"

namespace kv {

inline constexpr const char* kLoadingSheet = "images/loadingSheet.png";

// The frame rectangles of the sheet, in playing order.
[[nodiscard]] std::vector<Rect> loadingSheetFrames();

// Adds a playing spinner centred at (x, y), scaled (0.4 for content, 0.3 in the question lists).
SpriteObject* addLoadingSpinner(Group& parent, double x, double y, double scale = 0.4);

} // namespace kv
