#pragma once
// Fitting a text that comes from the service or the user (a name, a title) into the room a layout has
// for it: the font shrinks from its design size until the text fits, but never below a readable size
// (60% of the design size by default); a text still too long at that size is cut with "…" so that it
// takes at most maxLines lines. A layout written with it cannot be broken by a long name.
//
//     auto* name = card.add<TextObject>(user.name, style);      // design size in the style
//     fitText(*name, {.maxWidth = 360});                        // one line, "…" past 60%
//     fitText(*menuName, {.maxWidth = 200, .maxLines = 2});     // a text with that wrap width

#include "platform/display/shapes.h"

#include <string>

namespace kv {

struct TextFit {
    double maxWidth = 0; // the width the text may take (its wrap width when it has one)
    int maxLines = 1;
    double minScale = 0.6; // of the design size
    double step = 0;       // font size steps; 0: 2% of the design size
};

struct TextFitResult {
    double size = 0;  // the font size chosen
    bool cut = false; // the text was cut with "…"
};

// Fits the text as it is now, its current font size taken as the design size.
TextFitResult fitText(TextObject& text, const TextFit& fit);

// Whether the text, as it is styled now, takes at most maxWidth and maxLines lines.
[[nodiscard]] bool textFits(const TextObject& text, const TextFit& fit);

} // namespace kv
