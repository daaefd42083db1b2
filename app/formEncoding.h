#pragma once
// Form bodies: application/x-www-form-urlencoded exactly as the URL standard serialises it, so that user
// text containing "&", "=", "+" or "%" reaches the service unchanged.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

// Key/value pairs in the order the request sends them.
using FormFields = std::vector<std::pair<std::string, std::string>>;

// UTF-8 bytes; space as "+"; ASCII letters, digits and * - . _ as they are; every other byte %XX.
[[nodiscard]] std::string formEncodeValue(std::string_view value);
// key=value pairs joined by "&".
[[nodiscard]] std::string formEncode(const FormFields& fields);
// Reverse of formEncode (for tests and the scripted service): pairs in order; malformed %-escapes kept
// as they are.
[[nodiscard]] FormFields formDecode(std::string_view body);

} // namespace kv
