/*
 * Copies the set fields of a ProfileChange into the sign-in record in globals(), creating objects
 * that are missing on the way, and then saves the record. Memory changes before the file is
 * written, and nothing here takes the change back when saving fails.
 */
#include "app/profileRecord.h"

#include "app/globals.h"
#include "app/userDataFile.h"

namespace kv {

namespace {

// operator[] adds a missing key as null; null or any other non-object is then replaced by {}. The
// reference points into parent, so writes through it reach the record.
nlohmann::json& objectIn(nlohmann::json& parent, const char* key)
{
    nlohmann::json& child = parent[key];
    if (!child.is_object())
        child = nlohmann::json::object();
    return child;
}

} // namespace

bool storeProfileChange(const ProfileChange& change)
{
    nlohmann::json& record = globals().userData;
    if (!record.is_object())
        record = nlohmann::json::object();
    nlohmann::json& userInfo = objectIn(record, "userInfo");
    if (change.nameSurname)
        userInfo["nameSurname"] = *change.nameSurname;
    if (change.tcKimlik)
        userInfo["tcKimlik"] = *change.tcKimlik;
    // Name and ID are written only together, so a new name never stands beside an old ID.
    if (change.countyName && !change.countyID.is_null()) {
        nlohmann::json& county = objectIn(userInfo, "county");
        county["name"] = *change.countyName;
        county["countyID"] = change.countyID;
    }
    if (change.genderText)
        userInfo["genderText"] = *change.genderText;
    if (change.gender)
        userInfo["gender"] = *change.gender;
    if (change.className && !change.classID.is_null()) {
        nlohmann::json& schoolClass = objectIn(objectIn(userInfo, "meta"), "class");
        schoolClass["className"] = *change.className;
        schoolClass["classID"] = change.classID;
    }
    return saveUserData();
}

} // namespace kv
