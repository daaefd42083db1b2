#pragma once
// Deployment settings of the client, read from a JSON file at start. They never reach the console or a
// log: error messages name the file and the key, never a value.

#include <optional>
#include <string>

namespace kv {

struct Settings {
    std::string apiUrl; // ends in "/api/"
    std::string consumerKey;
    std::string consumerSecret;
    std::string analyticsTrackingId;
    std::string pushAppId;
    std::string pushSenderId;
    std::optional<std::string> pushUrl;       // development push channel (server-sent events)
    std::optional<std::string> caCertificate; // extra trusted CA file
};

struct SettingsResult {
    std::optional<Settings> settings;
    std::string error; // set when settings is empty: what is wrong, fit for stderr
};

// Parses settings from JSON text; `source` names the file in error messages.
[[nodiscard]] SettingsResult parseSettings(const std::string& text, const std::string& source);
// Reads and parses the file; a missing or unreadable file is an error too.
[[nodiscard]] SettingsResult loadSettingsFile(const std::string& path);
// --settings FILE when given, else $XDG_CONFIG_HOME/kovalen/settings.json (~/.config when unset).
[[nodiscard]] std::string defaultSettingsPath();

} // namespace kv
