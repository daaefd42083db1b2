/*
 * Checks the device record built from a DeviceInfo and the markup text of an error report, both by
 * calling the builders directly with fixed values.
 */
#include "app/application.h"
#include "app/deviceRecord.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(DeviceRecord, UuidByPlatform)
{
    DeviceInfo info;
    info.deviceId = "device-1";
    info.vendorId = "vendor-1";
    info.model = "Pixel";
    info.name = "Ayşe'nin telefonu";
    info.platform = "android";
    info.platformVersion = "14";
    info.appVersion = "1.0.0";
    // The uuid follows platformName: iPhone OS takes vendorId, Android and Mac OS X take deviceId,
    // and another or empty name gives the fixed text izinyok.
    const std::pair<const char*, const char*> cases[] = {
        {"Android", "device-1"}, {"iPhone OS", "vendor-1"}, {"Mac OS X", "device-1"},
        {"Linux", "izinyok"},    {"WinPhone", "izinyok"},   {"", "izinyok"},
    };
    for (const auto& [platformName, uuid] : cases) {
        info.platformName = platformName;
        EXPECT_EQ(deviceRecord(info)["uuid"], uuid) << platformName;
    }
    // The loop left platformName empty, so the android expected below can come only from the
    // separate platform field.
    const auto r = deviceRecord(info);
    EXPECT_EQ(r["model"], "Pixel");
    EXPECT_EQ(r["name"], "Ayşe'nin telefonu");
    EXPECT_EQ(r["platform"], "android");
    EXPECT_EQ(r["platformVersion"], "14");
    EXPECT_EQ(r["appVersionString"], "1.0.0");
}

TEST(ErrorReport, JoinsScenesTrailAndMessageInMarkup)
{
    // Arguments go in as current scene, previous scene, action trail and message; two line breaks
    // separate the parts and none follows the last.
    EXPECT_EQ(buildErrorReport("homePage", "splashPage", "krediGroup >> geriBtn", "boom"),
              "<b>Current Scene :</b> homePage<br /><br /><b>Previous Scene :</b> splashPage<br /><br />"
              "<b>User Actions :</b> krediGroup >> geriBtn<br /><br /><b>Errors :</b> boom");
}

} // namespace
} // namespace kv
