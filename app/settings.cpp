/*
 * Turns JSON text into a Settings value, or into an error that names the source and, where one is
 * at fault, the key. loadSettingsFile reads the file and hands its text to parseSettings, which
 * walks two tables pairing each key with the field it fills. The first problem found ends the
 * parse, so a result holds either settings or a message.
 */
#include "app/settings.h"

#include "platform/core/jsonParse.h"
#include "platform/device/files.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace kv {

namespace {

SettingsResult failure(std::string error)
{
    SettingsResult r;
    r.error = std::move(error);
    return r;
}

} // namespace

SettingsResult parseSettings(const std::string& text, const std::string& source)
{
    const auto j = parseJson(text);
    if (j.is_discarded() || !j.is_object())
        return failure(source + ": not a JSON object");

    Settings s;
    // The targets point into the local s, so s may be moved out only after both loops are done.
    const std::pair<const char*, std::string*> required[] = {
        {"apiUrl", &s.apiUrl},
        {"consumerKey", &s.consumerKey},
        {"consumerSecret", &s.consumerSecret},
        {"analyticsTrackingId", &s.analyticsTrackingId},
        {"pushAppId", &s.pushAppId},
        {"pushSenderId", &s.pushSenderId},
    };
    // Only presence and type are checked: an empty string passes, and keys in neither table are
    // ignored.
    for (const auto& [key, target] : required) {
        const auto it = j.find(key);
        if (it == j.end())
            return failure(source + ": the setting \"" + key + "\" is missing");
        if (!it->is_string())
            return failure(source + ": the setting \"" + key + "\" must be a text");
        *target = it->get<std::string>();
    }
    const std::pair<const char*, std::optional<std::string>*> optional[] = {
        {"pushUrl", &s.pushUrl},
        {"caCertificate", &s.caCertificate},
    };
    for (const auto& [key, target] : optional) {
        const auto it = j.find(key);
        // An explicit null counts as absent and leaves the field nullopt; a number or an object is
        // still an error.
        if (it == j.end() || it->is_null())
            continue;
        if (!it->is_string())
            return failure(source + ": the setting \"" + key + "\" must be a text");
        *target = it->get<std::string>();
    }
    SettingsResult r;
    r.settings = std::move(s);
    return r;
}

SettingsResult loadSettingsFile(const std::string& path)
{
    // As every file of the app's own: a regular file, not a link, a FIFO or a device, of a sane size.
    const auto text = readOwnFile(path);
    if (!text)
        return failure(path + ": cannot read the settings file (it must be a regular file of at most 16 MB)");
    return parseSettings(*text, path);
}

std::string defaultSettingsPath()
{
    // A variable set to "" counts as unset. With neither one, the path is relative to the working
    // directory.
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        base = ".config";
    return base + "/kovalen/settings.json";
}

} // namespace kv
