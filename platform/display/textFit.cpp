#include "platform/display/textFit.h"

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

} // namespace

bool textFits(const TextObject& text, const TextFit& fit)
{
    const Size size = text.contentSize();
    if (size.width > fit.maxWidth + 0.5)
        return false;
    const double line = lineHeight(text.style());
    return size.height <= line * fit.maxLines + line * 0.5;
}

TextFitResult fitText(TextObject& text, const TextFit& fit)
{
    const double design = text.style().size;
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
    return {last, true};
}

} // namespace kv
