/*
 * Checks a client's key, finds the answer kept under user, path and key, and stores new ones; an
 * empty key means "none" and leaves the database untouched.
 */
#include "requestKeys.h"

namespace kv::requestKeys {

std::optional<std::string> of(const httplib::Request& req)
{
    std::string key = req.get_header_value(kHeader);
    if (key.empty())
        return key;
    const bool shaped =
        key.size() >= 8 && key.size() <= 64 &&
        key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") == std::string::npos;
    if (!shaped)
        return std::nullopt;
    return key;
}

std::optional<nlohmann::json> keptAnswer(Database& db, std::int64_t user, const std::string& path,
                                         const std::string& key)
{
    if (key.empty())
        return std::nullopt;
    auto text = db.queryText("SELECT answer FROM request_keys WHERE userID = ? AND path = ? AND requestKey = ?",
                             {user, path, key});
    if (!text)
        return std::nullopt;
    // With exceptions off, unreadable text gives a discarded value, which counts as no kept
    // answer.
    auto answer = nlohmann::json::parse(*text, nullptr, false);
    if (answer.is_discarded())
        return std::nullopt;
    return answer;
}

void keep(Database& db, std::int64_t user, const std::string& path, const std::string& key,
          const nlohmann::json& answer, std::int64_t now)
{
    if (key.empty())
        return;
    // Expiry happens only here, so an old row stays until a later call with a key sweeps it out.
    // With now = 100000, rows created before 13600 go.
    db.exec("DELETE FROM request_keys WHERE createdAt < ?", {now - kKeptSeconds});
    db.exec("INSERT INTO request_keys (userID, path, requestKey, answer, createdAt) VALUES (?, ?, ?, ?, ?)",
            {user, path, key, answer.dump(), now});
}

} // namespace kv::requestKeys
