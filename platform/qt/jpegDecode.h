#pragma once
// JPEG straight from libjpeg for a picture drawn whole at one size (the splash, a background). The
// decoder's own fast scale (1/1, 1/2, 1/4, 1/8: the smallest at least 80% of the drawn size) and the
// bilinear finish to that size are one pass over the decoded rows, two at a time, so neither the
// full-size picture nor the decoder-sized one is ever held; the decoder writes 32-bit pixels itself (no
// 24-bit step); and Qt's image plugins are neither scanned nor loaded for it, a good part of a cold
// start. A picture with an EXIF orientation other than upright is left to Qt's reader (null / nullopt
// here), which turns it.

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace kv {

// The stored size from the header; nullopt for a file that is not an 8-bit JPEG stored upright.
[[nodiscard]] std::optional<QSize> uprightJpegSize(const QString& path);

// The whole picture at exactly `size` (ARGB32 premultiplied, opaque); null on any failure.
[[nodiscard]] QImage decodeJpegAt(const QString& path, const QSize& size);

} // namespace kv
