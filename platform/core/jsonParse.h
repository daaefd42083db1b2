#pragma once
// The one parser for JSON from outside the process: service answers, pushes, the driver's commands and
// the files the app keeps. Copying, comparing or printing a parsed value recurses once per level of
// nesting, so a text nested deep enough would end the process long after it was parsed; such a text is
// refused here, before any value is built.

#include <nlohmann/json.hpp>

#include <string_view>

namespace kv {

// No answer of the service or record of the app comes near this; a 100 000-level text is refused.
inline constexpr int kMaxJsonDepth = 512;

// Whether arrays and objects in `text` nest deeper than maxDepth (strings are skipped, escapes included).
[[nodiscard]] bool nestedDeeperThan(std::string_view text, int maxDepth = kMaxJsonDepth);

// The value, or a discarded one (is_discarded()) when the text is not JSON or nests too deep. Never throws.
[[nodiscard]] nlohmann::json parseJson(std::string_view text, int maxDepth = kMaxJsonDepth);

} // namespace kv
