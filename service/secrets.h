#pragma once
// Random values, hashes and comparisons for tokens, passwords and one-time codes.
#include <string>

namespace kv::secrets {

[[nodiscard]] std::string randomHex(std::size_t bytes);
[[nodiscard]] std::string randomDigits(std::size_t count);
[[nodiscard]] std::string sha256Hex(const std::string& text);
// Argon2id with OWASP's parameters (19 MiB, two passes, one lane); the result carries its own salt and
// parameters.
[[nodiscard]] std::string hashPassword(const std::string& password);
// Argon2id hashes and the salted PBKDF2-HMAC-SHA256 hashes of earlier databases.
[[nodiscard]] bool verifyPassword(const std::string& password, const std::string& stored);
// A stored hash that is not Argon2id with today's parameters; replaced at the next successful sign-in.
[[nodiscard]] bool needsRehash(const std::string& stored);
// A hash made once per process with today's parameters: verifying against it costs what a real account
// costs, so a sign-in with an unknown number takes as long as one with a known number.
[[nodiscard]] const std::string& standInPasswordHash();
// HMAC-SHA256 of text under key, in hex: one-time codes are kept this way, so a copy of the database
// alone cannot try all 100 000 codes against the stored hash.
[[nodiscard]] std::string keyedHash(const std::string& key, const std::string& text);
// Compares in time independent of where the texts differ.
[[nodiscard]] bool equalConstantTime(const std::string& a, const std::string& b);

} // namespace kv::secrets
