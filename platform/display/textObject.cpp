/*
 * Measures a text and keeps the result until something it depends on changes. contentSize asks the
 * installed measurer, or the estimate when there is none, and caches the answer in m_measured. The
 * setters for text, style, font size and box drop that cache before they report a geometry change,
 * and do nothing when the value is the same. A set width or height replaces the measured one only
 * in the returned copy.
 */
#include "platform/display/shapes.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace kv {

namespace {

// Held without ownership; null selects the estimate.
TextMeasurer* g_measurer = nullptr;

// Counts the bytes that do not continue a UTF-8 sequence: "é" is C3 A9, and only C3 counts.
std::size_t codePoints(const std::string& s)
{
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Without a font engine (tests of the backend-free layer) a plain estimate keeps layout and hit testing
// meaningful: 0.55 of the size per character, lines 1.2 of the size apart, wrapped by words.
Size estimate(const std::string& text, const TextStyle& style, double wrapWidth)
{
    const double charWidth = 0.55 * style.size;
    const double lineHeight = 1.2 * style.size;
    double widest = 0;
    int lines = 0;
    std::istringstream paragraphs(text);
    std::string paragraph;
    auto addLine = [&](std::size_t chars) {
        widest = std::max(widest, static_cast<double>(chars) * charWidth);
        ++lines;
    };
    while (std::getline(paragraphs, paragraph)) {
        if (wrapWidth <= 0) {
            addLine(codePoints(paragraph));
            continue;
        }
        std::istringstream words(paragraph);
        std::string word;
        std::size_t line = 0;
        bool any = false;
        while (words >> word) {
            const std::size_t w = codePoints(word);
            // The 1 is the space between words. At size 10 with wrap width 50, words of 4 and 5
            // letters make 10 characters, 55 wide, so the second starts a new line.
            const std::size_t candidate = line == 0 ? w : line + 1 + w;
            // A word that is too long by itself stays whole on its line, so widest can exceed
            // wrapWidth.
            if (line > 0 && static_cast<double>(candidate) * charWidth > wrapWidth) {
                addLine(line);
                line = w;
            } else {
                line = candidate;
            }
            any = true;
        }
        // Adds the paragraph's last line; a blank paragraph still takes one line, of zero width.
        addLine(any ? line : 0);
    }
    // An empty text yields no paragraph, yet is one line high.
    if (lines == 0)
        lines = 1;
    return {widest, lines * lineHeight};
}

} // namespace

void TextMeasurer::install(TextMeasurer* m)
{
    g_measurer = m;
}

TextMeasurer* TextMeasurer::instance()
{
    return g_measurer;
}

TextObject::TextObject(std::string text, TextStyle style, double width, double height)
    : m_text(std::move(text)), m_style(std::move(style)), m_width(width), m_height(height)
{
}

Size TextObject::contentSize() const
{
    if (!m_measured) {
        m_measured = g_measurer ? g_measurer->measure(m_text, m_style, m_width) : estimate(m_text, m_style, m_width);
    }
    Size s = *m_measured;
    if (m_width > 0)
        s.width = m_width;
    if (m_height > 0)
        s.height = m_height;
    return s;
}

void TextObject::setSize(double w, double h)
{
    if (w == m_width && h == m_height)
        return;
    m_width = w;
    m_height = h;
    m_measured.reset();
    geometryChanged();
}

void TextObject::setText(std::string t)
{
    if (t == m_text)
        return;
    m_text = std::move(t);
    m_measured.reset();
    geometryChanged();
}

void TextObject::setStyle(TextStyle s)
{
    if (s == m_style)
        return;
    m_style = std::move(s);
    m_measured.reset();
    geometryChanged();
}

void TextObject::setColor(Color c)
{
    if (m_style.color == c)
        return;
    m_style.color = c;
    // Colour does not affect the measurement, so the cached size stays.
    markChanged();
}

void TextObject::setFontSize(double size)
{
    if (m_style.size == size)
        return;
    m_style.size = size;
    m_measured.reset();
    geometryChanged();
}

} // namespace kv
