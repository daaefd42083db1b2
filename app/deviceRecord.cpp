#include "app/deviceRecord.h"

namespace kv {

nlohmann::json deviceRecord(const DeviceInfo& info)
{
    std::string uuid = "izinyok";
    if (info.platformName == "Android" || info.platformName == "Mac OS X" || info.platformName == "Linux")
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
