#include "app/userDataFile.h"

#include "app/globals.h"
#include "app/serviceAccess.h"
#include "platform/core/jsonParse.h"
#include "platform/platform.h"

namespace kv {

namespace {

std::optional<nlohmann::json> loadJson(const char* name)
{
    const auto text = platform().files->readText(name, BaseDir::Documents);
    if (!text)
        return std::nullopt;
    auto j = parseJson(*text);
    if (j.is_discarded())
        return std::nullopt;
    return j;
}

bool saveJson(const char* name, const nlohmann::json& value, Files::Sync sync = Files::Sync::Durable)
{
    // Text that is not valid UTF-8 (typed by a user, say) is replaced rather than losing the whole file.
    const auto text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The home screens save after every metadata answer, nearly always the same bytes: writing (and
    // syncing) those again would cost the disk over a thousand writes an hour for nothing.
    if (platform().files->readText(name, BaseDir::Documents) == text)
        return true;
    if (platform().files->writeTextAtomic(name, BaseDir::Documents, text, sync))
        return true;
    consoleLine(std::string(name) + " yazılamadı");
    return false;
}

} // namespace

std::optional<nlohmann::json> loadUserData()
{
    auto j = loadJson(kUserDataFile);
    if (!j || !j->is_object())
        return std::nullopt;
    return j;
}

bool saveUserData()
{
    return saveUserData(globals().userData);
}

bool saveUserData(const nlohmann::json& record)
{
    return saveJson(kUserDataFile, record);
}

bool saveFirstRunUserData()
{
    return saveJson(kUserDataFile, {{"token", ""}, {"userInfo", nlohmann::json::object()}}, Files::Sync::NotNeeded);
}

std::optional<nlohmann::json> loadCities()
{
    return loadJson(kCitiesFile);
}

bool saveCities(const nlohmann::json& list)
{
    return saveJson(kCitiesFile, list);
}

} // namespace kv
