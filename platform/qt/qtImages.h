#pragma once
// Image sizes and JPEG scaling with Qt's image codecs. Scaling asks the decoder for the reduced size
// directly (a JPEG decodes at 1/2, 1/4 or 1/8 of its size), so a 12-megapixel photo is never held
// whole in memory.

#include "platform/device/images.h"

class QImage;

namespace kv {

// The picture as a JPEG can hold it: transparent parts on white, as a photo viewer shows them (dropping
// the alpha channel alone leaves the colour under it, black for a fully transparent pixel).
[[nodiscard]] QImage opaqueOnWhite(const QImage& image);

class QtImages : public Images {
public:
    [[nodiscard]] std::optional<Size> sizeOf(const std::string& path) override;
    bool scaleToJpeg(const std::string& in, const std::string& out, int maxShortEdge, double quality) override;
};

} // namespace kv
