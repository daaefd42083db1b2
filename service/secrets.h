#pragma once
// Random values, hashes and comparisons for tokens, passwords and one-time codes.
#include <string>

namespace kv::secrets {

[[nodiscard]] std::string randomHex(std::size_t bytes);
[[nodiscard]] std::string randomDigits(std::size_t count);
[[nodiscard]] std::string sha256Hex(const std::string& text);
// Salted PBKDF2-HMAC-SHA256; the result carries its own salt and work factor.
[[nodiscard]] std::string hashPassword(const std::string& password);
[[nodiscard]] bool verifyPassword(const std::string& password, const std::string& stored);
// Compares in time independent of where the texts differ.
[[nodiscard]] bool equalConstantTime(const std::string& a, const std::string& b);

}  // namespace kv::secrets
