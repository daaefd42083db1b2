#pragma once
// userData.json in the documents directory: the sign-in record {token, userInfo}, always written whole
// (temporary file renamed over the old one, readable by the user only), so a crash never leaves half a
// file; and only when its bytes change.

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace kv {

inline constexpr const char* kUserDataFile = "userData.json";
inline constexpr const char* kCitiesFile = "sehirler.json";

// The stored record, or nothing when the file is missing or is not a JSON object.
[[nodiscard]] std::optional<nlohmann::json> loadUserData();
// Writes globals().userData when record is omitted. Returns false (and a console line) on failure.
bool saveUserData();
bool saveUserData(const nlohmann::json& record);
// The first run's record (an empty token and user), written before the first frame without waiting for the
// disk: lost to a crash, it is missing at the next start and written again, the same.
bool saveFirstRunUserData();

// sehirler.json: the city list exactly as county/list answered, written once.
[[nodiscard]] std::optional<nlohmann::json> loadCities();
bool saveCities(const nlohmann::json& list);

} // namespace kv
