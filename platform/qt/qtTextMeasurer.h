#pragma once
// Text measurement with the same fonts the renderer paints with, so layout and painting agree.

#include "platform/display/shapes.h"
#include "platform/qt/qtFonts.h"

#include <memory>

namespace kv {

class QtTextMeasurer : public TextMeasurer {
public:
    explicit QtTextMeasurer(std::shared_ptr<QtFonts> fonts) : m_fonts(std::move(fonts)) {}
    [[nodiscard]] Size measure(const std::string& text, const TextStyle& style, double wrapWidth) override;

    // Qt flags for a style's alignment, shared with the renderer.
    [[nodiscard]] static int alignmentFlags(TextAlign align);

private:
    std::shared_ptr<QtFonts> m_fonts;
};

} // namespace kv
