#pragma once
// What a JPEG's header says, read by walking its markers, without a decoder: the size, and the EXIF
// orientation. Every picture shown asks for its size, and the splash does so before anything is drawn;
// libjpeg's own header reading touched about 300 KB of the library for these two numbers.

#include <QSize>
#include <QString>

#include <optional>

namespace kv {

// The stored size from the frame header; nullopt for a file that is not an 8-bit JPEG stored upright
// (a turned, 12-bit, cut or false file: Qt's reader knows what to do with those).
[[nodiscard]] std::optional<QSize> uprightJpegSize(const QString& path);

// The EXIF orientation in the body of an APP1 marker; nullopt when it is not EXIF or holds no
// orientation.
[[nodiscard]] std::optional<int> exifOrientation(const unsigned char* data, unsigned length);

} // namespace kv
