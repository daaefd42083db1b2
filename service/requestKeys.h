#pragma once
// Posts that create or spend something (a question, an answer) may carry a key the client made for what
// it sends (the Idempotency-Key header): a person who presses "Gönder" again after the answer to the first
// press was lost sends the same key. The first request with a key acts, and its answer is kept with the key
// in the same transaction; a repeat gets that answer again and acts on nothing. A refusal is not kept, so a
// request that was refused (no credit left) acts when it is sent again. Keys belong to one user and one
// path, and are forgotten after a day.
#include "database.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace kv::requestKeys {

inline constexpr const char* kHeader = "Idempotency-Key";
inline constexpr std::int64_t kKeptSeconds = 24 * 3600;

// The key the request names: "" when it names none, nothing when the header is not a key (8 to 64
// letters, digits, '-' or '_').
[[nodiscard]] std::optional<std::string> of(const httplib::Request& req);
// The answer kept for the key, if a request with it has acted; call with the database lock held (inside the
// transaction that would act), so a repeat that arrives while the first is acting waits for its answer.
[[nodiscard]] std::optional<nlohmann::json> keptAnswer(Database& db, std::int64_t user, const std::string& path,
                                                       const std::string& key);
// Keeps the answer of the request that acted, inside its transaction; forgets keys older than a day.
void keep(Database& db, std::int64_t user, const std::string& path, const std::string& key,
          const nlohmann::json& answer, std::int64_t now);

} // namespace kv::requestKeys
