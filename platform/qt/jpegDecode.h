#pragma once
// JPEG straight from libjpeg for a picture drawn whole at one size (the splash, a background). The
// decoder's own fast scale (1/1, 1/2, 1/4, 1/8: the smallest at least 80% of the drawn size) and the
// bilinear finish to that size are one pass over the decoded rows, two at a time, so neither the
// full-size picture nor the decoder-sized one is ever held; the decoder writes 32-bit pixels itself (no
// 24-bit step); and Qt's image plugins are neither scanned nor loaded for it, a good part of a cold
// start. A picture with an EXIF orientation other than upright is left to Qt's reader (null here), which
// turns it.
//
// The decoder is the run-time module kv_jpeg (jpegDecode.cpp, loaded by jpegLoader.cpp on the first
// decode), so the executable does not link libjpeg: a start that reads its splash back from the start
// pictures never loads it at all.

#include <QImage>
#include <QSize>
#include <QString>

namespace kv {

// The whole picture at exactly `size` (ARGB32 premultiplied, opaque); null on any failure, and when the
// module is not installed.
[[nodiscard]] QImage decodeJpegAt(const QString& path, const QSize& size);

} // namespace kv
