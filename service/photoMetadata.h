#pragma once
// A photo as a phone stores it carries what the camera wrote about it: EXIF with the GPS position and the
// device, XMP, comments. What the service stores and serves keeps only what showing the picture needs.
#include <optional>
#include <string>

namespace kv {

// The JPEG without its metadata segments (APP1, APP3 to APP13, APP15 and comments; the colour profile and
// Adobe's colour segment stay), with its EXIF orientation written back alone so the picture still stands
// the right way up. Nothing when the bytes do not hold a well-formed JPEG header.
[[nodiscard]] std::optional<std::string> withoutPhotoMetadata(const std::string& jpeg);

} // namespace kv
