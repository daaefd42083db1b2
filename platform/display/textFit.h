#pragma once
// Fitting a text that comes from the service or the user (a name, a title) into the room a layout has
// for it: the font shrinks from its design size until the text fits, but never below a readable size
// (60% of the design size by default); a text still too long at that size is cut with "…" so that it
// takes at most maxLines lines. A layout written with it cannot be broken by a long name.
//
//     auto* name = card.add<TextObject>(user.name, style);      // design size in the style
//     fitText(*name, {.maxWidth = 360});                        // one line, "…" past 60%
//     fitText(*menuName, {.maxWidth = 200, .maxLines = 2});     // a text with that wrap width
//     fitText(*note, {.maxWidth = 600, .maxLines = kAnyLines}); // wraps freely: no word wider than 600
//
// A text that changes later (a picker's choice, a mirrored field) is set with setFittedText and a fit
// that names its design size, so that each new text starts from that size again. A cut text keeps its
// whole value as its accessible name: a screen reader reads what the eye cannot.

#include "platform/display/shapes.h"

#include <string>

namespace kv {

// maxLines for a text that wraps freely (its list grows with it): only its width is checked.
inline constexpr int kAnyLines = 0;

struct TextFit {
    double maxWidth = 0;   // the width the text may take (its wrap width when it has one)
    int maxLines = 1;      // kAnyLines: as many as it needs
    double minScale = 0.6; // of the design size
    double step = 0;       // font size steps; 0: 2% of the design size
    double designSize = 0; // 0: the text's size now
};

struct TextFitResult {
    double size = 0;  // the font size chosen
    bool cut = false; // the text was cut with "…"
};

// Fits the text as it is now, from the design size (its current font size unless the fit names one).
TextFitResult fitText(TextObject& text, const TextFit& fit);

// Shows a new text in a fitted text object: from the design size again, fitted, and the accessible
// name following it.
TextFitResult setFittedText(TextObject& text, std::string value, const TextFit& fit);

// The room the text takes when it is drawn: with a wrap width, a word longer than that width runs past
// it (lines break only between words), so the width is the wider of the two.
[[nodiscard]] Size drawnSize(const TextObject& text);

// How many lines of text in this style a box of that height holds (at least one).
[[nodiscard]] int linesWithin(const TextStyle& style, double height);

// Whether the text, as it is styled now, takes at most maxWidth and maxLines lines when drawn.
[[nodiscard]] bool textFits(const TextObject& text, const TextFit& fit);

} // namespace kv
