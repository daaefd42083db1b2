#pragma once
// The real app signed in as a student, on the home screen, with the credit requests' pictures served by
// the scripted service.

#include "app/globals.h"
#include "platform/platform.h"
#include "tests/screens/home/homeFixture.h"
#include "tests/support/fileBytes.h"

namespace kv::test {

// Real pictures of known sizes from the asset set: 720 x 280 (a promotion, the package's large picture)
// and 300 x 100 (a package tile).
inline constexpr const char* kWidePicture = "images/odemeSayfa/banner.jpg";
inline constexpr const char* kTilePicture = "images/odemeSayfa/odemeYapBtn.png";

inline std::string assetBytes(AppHarness& app, const std::string& resource)
{
    return fileBytes(app.platform().files->path(resource, BaseDir::Resource));
}

// The student home; `withProfile` stores an identity number and a city, so the payment screen shows no
// missing-profile panel.
inline std::unique_ptr<AppHarness> startStudent(bool withProfile = true)
{
    return startHome("3", {}, [withProfile](nlohmann::json& user) {
        if (withProfile) {
            user["tcKimlik"] = "10000000146";
            user["county"] = {{"name", "Ankara"}, {"countyID", "6"}};
        }
    });
}

inline nlohmann::json offer(AppHarness& app, const std::string& id, int credit, const std::string& tile)
{
    const std::string files = app.service().filesUrl();
    return {{"creditPackageID", id},
            {"credit", credit},
            {"image", files + "creditpackages/" + tile},
            {"image2", files + "creditpackages/big-" + tile}};
}

} // namespace kv::test
