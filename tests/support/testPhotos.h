#pragma once
// Real JPEG files for the photo tests: a picture with some structure (so the encoder has work to do) of
// the given pixel size, written with Qt's encoder.

#include <string>

namespace kv::test {

// Writes a w x h JPEG; returns its path.
std::string writeJpeg(const std::string& path, int w, int h, int quality = 90);
// Writes a w x h PNG; returns its path.
std::string writePng(const std::string& path, int w, int h);

} // namespace kv::test
