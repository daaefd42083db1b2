/*
 * Supplies city names with their identifiers, from the stored file when it parses and otherwise
 * from the service. Both sources pass the same shape check, so the callback receives one form of
 * list. It runs at most once, either before the loader returns or later from the request's answer,
 * and the return value tells which source was taken.
 */
#include "ui/cityList.h"

#include "app/jsonRead.h"
#include "app/serviceRequest.h"
#include "app/userDataFile.h"
#include "platform/core/console.h"

namespace kv {

std::optional<CityList> parseCityList(const nlohmann::json& list)
{
    if (!list.is_array())
        return std::nullopt;
    CityList cities;
    for (const auto& record : list) {
        const nlohmann::json* name = field(record, "name");
        const nlohmann::json* id = field(record, "countyID");
        // One bad record refuses the whole list, while an empty array passes and gives a present
        // but empty CityList.
        if (!name || !name->is_string() || !id || !(id->is_string() || id->is_number()))
            return std::nullopt;
        cities.names.push_back(idText(*name));
        cities.ids.push_back(*id);
    }
    return cities;
}

CitySource loadCityList(std::function<void(CityList)> done)
{
    if (const auto stored = loadCities()) {
        if (auto cities = parseCityList(*stored)) {
            done(std::move(*cities));
            return CitySource::File;
        }
        // A damaged file would keep the city step from ever working: ask the service and replace it.
        consoleLine("sehirler.json is not a city list; asking the service again");
    }
    // A background lookup: no indicator, and the network error is the request's console line only.
    ServiceRequest::get("county/list")
        .withoutIndicator()
        .onAnswer([done = std::move(done)](const ServiceAnswer& answer) {
            if (answer.is404) {
                done({});
                return;
            }
            std::optional<CityList> cities;
            if (answer.json)
                cities = parseCityList(*answer.json);
            if (!cities) {
                consoleLine("county/list: the answer is not a city list (HTTP " + std::to_string(answer.httpStatus) +
                            ")");
                done({});
                return;
            }
            // The raw answer is stored, not the parsed lists, so the next load can put it through
            // parseCityList again.
            saveCities(*answer.json);
            done(std::move(*cities));
        })
        .send();
    return CitySource::Service;
}

} // namespace kv
