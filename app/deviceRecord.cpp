#include "app/deviceRecord.h"

#include <nlohmann/json.hpp>

namespace kv {

nlohmann::json deviceRecord(const DeviceInfo& info)
{
    std::string uuid = "izinyok";
    // Linux has no identifier meant for apps: its machine id must not leave the machine, so it sends
    // "izinyok" like every other platform not named here.
    if (info.platformName == "Android" || info.platformName == "Mac OS X")
        uuid = info.deviceId;
    else if (info.platformName == "iPhone OS")
        uuid = info.vendorId;
    return {
        {"appVersionString", info.appVersion},
        {"uuid", uuid},
        {"model", info.model},
        {"name", info.name},
        {"platform", info.platform},
        {"platformVersion", info.platformVersion},
    };
}

} // namespace kv
