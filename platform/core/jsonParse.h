#pragma once
// The one parser for JSON from outside the process: service answers, pushes, the driver's commands and
// the files the app keeps. Copying, comparing or printing a parsed value recurses once per level of
// nesting, so a text nested deep enough would end the process long after it was parsed; and each value
// costs far more parsed than written (an empty object, 3 bytes in the text, is about 100 bytes in
// memory: 16 MB of them took 560 MB). Such texts are refused here, before any value is built.

#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace kv {

// No answer of the service or record of the app comes near these; a 100 000-level text is refused.
inline constexpr int kMaxJsonDepth = 512;
// Values and members of a text: the most a 16 MB answer may hold (a few hundred bytes each parsed at
// worst) stays within about 128 MB. A page of a list holds a few hundred.
inline constexpr long kMaxJsonValues = 1L << 19;

// Whether arrays and objects in `text` nest deeper than maxDepth, or it holds more than maxValues
// values and members (counted as its arrays, objects and commas; strings are skipped, escapes included).
[[nodiscard]] bool beyondJsonLimits(std::string_view text, int maxDepth = kMaxJsonDepth,
                                    long maxValues = kMaxJsonValues);

// The value, or a discarded one (is_discarded()) when the text is not JSON or is beyond the limits.
// Never throws.
[[nodiscard]] nlohmann::json parseJson(std::string_view text, int maxDepth = kMaxJsonDepth,
                                       long maxValues = kMaxJsonValues);

} // namespace kv
