#pragma once
// What an accepted profile change does to the sign-in record: the fields that were saved replace those of
// userInfo (the class inside userInfo.meta), and userData.json is written whole. Fields left unset are
// not touched, so the payment screen's shorter change (identity number and city) uses the same call.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace kv {

struct ProfileChange {
    std::optional<std::string> nameSurname;
    std::optional<std::string> tcKimlik;
    // county: {name, countyID}; an unchosen city is {"", ""}.
    std::optional<std::string> countyName;
    nlohmann::json countyID; // null: county not changed
    std::optional<std::string> genderText;
    std::optional<std::string> gender;
    // Students: meta.class {className, classID}; null classID: not changed.
    std::optional<std::string> className;
    nlohmann::json classID;
};

// Applies the change to globals().userData and writes the file. Returns whether the file was written.
bool storeProfileChange(const ProfileChange& change);

} // namespace kv
