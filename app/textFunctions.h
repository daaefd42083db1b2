#pragma once
// The two small shared functions of service access.

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Pieces between successive occurrences of the separator, empty ones included, plus the piece after the
// last; a text without the separator gives one piece (the whole text). An empty separator gives the whole
// text as one piece.
[[nodiscard]] std::vector<std::string> split(std::string_view text, std::string_view separator);

// True when `dir`/`name` can be opened for reading.
[[nodiscard]] bool fileExists(const std::string& name, const std::string& dir);

} // namespace kv
