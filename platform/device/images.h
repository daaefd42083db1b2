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
    // The photo as the person edited it before sending: turned quarterTurns × 90° clockwise (after the
    // EXIF orientation), then cut to `crop`, given in fractions (0 to 1) of the turned picture's width
    // and height, and saved as JPEG with quality 0..1. False when it cannot read or write.
    virtual bool editToJpeg(const std::string& in, const std::string& out, int quarterTurns, Rect crop, double quality)
    {
        (void)in, (void)out, (void)quarterTurns, (void)crop, (void)quality;
        return false;
    }
};

} // namespace kv
