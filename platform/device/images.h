#pragma once
// Image files: their pixel size, and scaling into a JPEG.

#include "platform/display/geometry.h"

#include <optional>
#include <string>

namespace kv {

class Images {
public:
    virtual ~Images() = default;
    // Pixel size of an image file (EXIF orientation applied), or nothing when it cannot be read.
    [[nodiscard]] virtual std::optional<Size> sizeOf(const std::string& path) = 0;
    // Scales the image so that its shorter edge is at most maxShortEdge pixels (never up), applies the
    // EXIF orientation and saves it as JPEG with quality 0..1. Returns false when it cannot read or write.
    virtual bool scaleToJpeg(const std::string& in, const std::string& out, int maxShortEdge, double quality) = 0;
};

} // namespace kv
