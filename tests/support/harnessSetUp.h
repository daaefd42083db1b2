#pragma once
// What the in-process harnesses (headless and real window) set up alike: a private folder with the data and
// temporary directories, and settings that point at the scripted service.

#include "app/settings.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace kv::test {

// A fresh private folder under the system's temporary directory, with "data" and "tmp" inside it.
inline std::filesystem::path makeHarnessRoot(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory");
    const std::filesystem::path root = pattern;
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(root / "tmp");
    return root;
}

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
