#pragma once
// The city list of the profile screen and the payment screen's profile step: sehirler.json when it holds
// a list, otherwise GET county/list, whose list is saved as sehirler.json (written once, never refreshed).

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv {

struct CityList {
    std::vector<std::string> names;
    nlohmann::json ids = nlohmann::json::array(); // countyID values as the service sent them, parallel to names

    [[nodiscard]] bool empty() const { return names.empty(); }
};

// A list of records that each have a text `name` and a `countyID` (text or number); nothing for any other
// shape, so a malformed answer or file is never half taken.
[[nodiscard]] std::optional<CityList> parseCityList(const nlohmann::json& list);

enum class CitySource { File, Service };

// Loads the list. From a usable sehirler.json, `done` runs before loadCityList returns and the result is
// CitySource::File. Otherwise county/list is asked: a list answer is saved as sehirler.json before
// anything else (also when the asker is gone by then) and handed to `done`; "404" and an answer of the
// wrong shape hand over an empty list (the latter with a console line); a network error writes a console
// line and does not call `done` at all. The caller guards `done` against having been left.
CitySource loadCityList(std::function<void(CityList)> done);

} // namespace kv
