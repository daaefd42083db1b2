#include "platform/display/textFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv {

namespace {

constexpr const char* kEllipsis = "…";

// The height of one line of text in this style, measured the same way as the text itself.
double lineHeight(const TextStyle& style)
{
    TextObject probe("Ag", style);
    return probe.contentSize().height;
}

// Byte offsets where each UTF-8 character starts, and the end.
std::vector<std::size_t> characterStarts(const std::string& s)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    starts.push_back(s.size());
    return starts;
}

std::string cutWithEllipsis(const std::string& text, std::size_t bytes)
{
    std::string kept = text.substr(0, bytes);
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == ','))
        kept.pop_back();
    return kept + kEllipsis;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// The widest piece of the text that a wrapping line cannot break: lines break at spaces and after a
// hyphen ("Kılıçarslan-" / "Büyükdoğanoğulları"), as the font engine breaks them.
double widestUnbreakable(const std::string& text, const TextStyle& style)
{
    double widest = 0;
    std::size_t start = 0;
    const auto measure = [&](std::size_t end) {
        if (end > start) {
            TextObject probe(text.substr(start, end - start), style);
            widest = std::max(widest, probe.contentSize().width);
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isSpace(text[i])) {
            measure(i);
            start = i + 1;
        } else if (text[i] == '-') {
            measure(i + 1);
            start = i + 1;
        }
    }
    measure(text.size());
    return widest;
}

} // namespace

Size drawnSize(const TextObject& text)
{
    // Measured afresh: a fixed height given to the object says nothing of what its text takes.
    const TextObject probe(text.text(), text.style(), text.wrapWidth());
    Size size = probe.contentSize();
    if (text.wrapWidth() > 0)
        size.width = std::max(text.wrapWidth(), widestUnbreakable(text.text(), text.style()));
    return size;
}

int linesWithin(const TextStyle& style, double height)
{
    return std::max(1, static_cast<int>(std::floor(height / lineHeight(style))));
}

bool textFits(const TextObject& text, const TextFit& fit)
{
    const Size size = drawnSize(text);
    if (size.width > fit.maxWidth + 0.5)
        return false;
    if (fit.maxLines == kAnyLines)
        return true;
    const double line = lineHeight(text.style());
    return size.height <= line * fit.maxLines + line * 0.5;
}

TextFitResult fitText(TextObject& text, const TextFit& fit)
{
    const double design = fit.designSize > 0 ? fit.designSize : text.style().size;
    const double smallest = design * fit.minScale;
    // By default steps of 2% of the design size: fine enough that the text is no smaller than it needs.
    const double step = fit.step > 0 ? fit.step : std::max(0.5, design * 0.02);
    double last = design;
    for (double size = design; size >= smallest - 1e-9; size -= step) {
        if (size != text.style().size)
            text.setFontSize(size);
        if (textFits(text, fit))
            return {size, false};
        last = size;
    }
    if (last != text.style().size)
        text.setFontSize(last);
    // Still too long at the smallest size: the longest beginning that fits with "…" after it.
    const std::string full = text.text();
    const auto starts = characterStarts(full);
    std::size_t lo = 0, hi = starts.size() - 1; // characters kept: lo fits (0 always does), hi does not
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        text.setText(cutWithEllipsis(full, starts[mid]));
        if (textFits(text, fit))
            lo = mid;
        else
            hi = mid;
    }
    text.setText(cutWithEllipsis(full, starts[lo]));
    text.setAccessibleName(full);
    return {last, true};
}

TextFitResult setFittedText(TextObject& text, std::string value, const TextFit& fit)
{
    text.setText(std::move(value));
    text.setAccessibleName({});
    return fitText(text, fit);
}

} // namespace kv
