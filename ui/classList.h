#pragma once
// The class list of the registration panel and the profile screen, from a class/list answer: a list of
// records with `className` and `classID` (also when wrapped in an envelope's `data`). Entries without a
// name or an identifier are left out, since the picker could neither show nor return them; "404", a
// network error or another shape gives an empty list.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kv {

struct ServiceAnswer;

struct ClassList {
    std::vector<std::string> names;
    nlohmann::json ids = nlohmann::json::array(); // classID values as the service sent them, parallel to names
};

[[nodiscard]] ClassList parseClassList(const ServiceAnswer& answer);

} // namespace kv
