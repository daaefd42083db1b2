#pragma once
// What the in-process harnesses (headless and real window) set up alike: a private folder with the data and
// temporary directories, and settings that point at the scripted service.

#include "app/settings.h"
#include "tests/support/temporaryFolder.h"

#include <filesystem>
#include <string>

namespace kv::test {

// The harness's private folder under the system's temporary directory, with "data" and "tmp" inside it;
// removed with everything in it when the harness goes.
struct HarnessFolders {
    explicit HarnessFolders(const std::string& prefix) : root(prefix), data(root / "data"), temp(root / "tmp")
    {
        std::filesystem::create_directories(data);
        std::filesystem::create_directories(temp);
    }
    TemporaryFolder root;
    std::filesystem::path data, temp;
};

// Values shaped like the real ones (21 letters; six hyphenated groups) so that a leak is easy to spot.
inline Settings harnessSettings(const std::string& apiUrl)
{
    Settings s;
    s.apiUrl = apiUrl;
    s.consumerKey = "TestConsumerKeyAbcdef";
    s.consumerSecret = "QX7RZ2-K8M3PA-T5VW9Y-B4NC6D-H2JF8-L9GS3E";
    s.analyticsTrackingId = "UA-TEST-1";
    s.pushAppId = "test-push-app";
    s.pushSenderId = "123456789";
    return s;
}

} // namespace kv::test
