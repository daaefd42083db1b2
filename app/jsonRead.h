#pragma once
// Reading service answers without trusting them: every accessor gives a default for a missing field or
// a field of another type, and never throws. Numbers and identifiers may arrive as strings or numbers.

#include "platform/core/jsonParse.h" // parseJson: the one place that parses answers, with its depth limit

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The field when j is an object that has it, else nullptr.
[[nodiscard]] const nlohmann::json* field(const nlohmann::json& j, std::string_view key);
// A string as is, an integer without decimals, other numbers as JSON writes them, a bool as "true"/
// "false"; "" for null, missing, objects and arrays.
[[nodiscard]] std::string idText(const nlohmann::json& value);
[[nodiscard]] std::string textOf(const nlohmann::json& j, std::string_view key, std::string fallback = "");
// A number, or a string that holds a whole number (" 12" is not one); nothing otherwise.
[[nodiscard]] std::optional<long long> wholeNumberOf(const nlohmann::json& j, std::string_view key);
[[nodiscard]] std::optional<double> numberOf(const nlohmann::json& j, std::string_view key);
// The field when it is an object / an array, else an empty one.
[[nodiscard]] const nlohmann::json& objectOf(const nlohmann::json& j, std::string_view key);
[[nodiscard]] const nlohmann::json& arrayOf(const nlohmann::json& j, std::string_view key);
// The field as it came, whatever its type (to pass on an identifier), or fallback when missing.
[[nodiscard]] nlohmann::json fieldOr(const nlohmann::json& j, std::string_view key, nlohmann::json fallback = nullptr);
// idText() of the field: "" when missing.
[[nodiscard]] std::string idOf(const nlohmann::json& j, std::string_view key);
// Element i of an array, or null when j is not an array or has no element i.
[[nodiscard]] const nlohmann::json& elementOf(const nlohmann::json& j, std::size_t i);
// The field when it is true, 1 or "1" (how the service writes flags).
[[nodiscard]] bool flagOf(const nlohmann::json& j, std::string_view key);

} // namespace kv
