/*
 * Checks that parseSettings turns a JSON text into settings or into an error message, and that
 * loadSettingsFile refuses a path it cannot read. The texts come mostly from settingsWith, which
 * writes a full set of keys, leaves one out on request and adds extra members.
 */
#include "app/settings.h"
#include "tests/support/temporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace kv {
namespace {

// Part of every text settingsWith builds, so that the refusal test can search the error messages
// for it.
const char* kSecret = "QX7RZ2-K8M3PA-T5VW9Y-B4NC6D-H2JF8-L9GS3E";

// The extra text goes in as it is, so it must be complete JSON members. A drop that matches no
// key, such as the default, leaves all six in.
std::string settingsWith(const std::string& extra, const std::string& drop = "")
{
    std::string keys[][2] = {{"apiUrl", "https://kovalen.example/api/"},
                             {"consumerKey", "TestConsumerKeyAbcdef"},
                             {"consumerSecret", kSecret},
                             {"analyticsTrackingId", "UA-1"},
                             {"pushAppId", "app"},
                             {"pushSenderId", "42"}};
    std::string out = "{";
    for (const auto& [k, v] : keys) {
        if (k == drop)
            continue;
        out += "\"" + k + "\":\"" + v + "\",";
    }
    out += extra;
    // Every key leaves a comma behind it. With an empty extra the last one would make the JSON
    // invalid; after "pushUrl":5 there is none to remove.
    if (out.back() == ',')
        out.pop_back();
    return out + "}";
}

TEST(Settings, ReadsEveryKeyAndTheOptionalOnes)
{
    const auto r = parseSettings(settingsWith("\"pushUrl\":\"http://127.0.0.1:9/dev/push\""), "s.json");
    ASSERT_TRUE(r.settings) << r.error;
    EXPECT_EQ(r.settings->apiUrl, "https://kovalen.example/api/");
    EXPECT_EQ(r.settings->consumerSecret, kSecret);
    EXPECT_EQ(r.settings->pushUrl, "http://127.0.0.1:9/dev/push");
    EXPECT_FALSE(r.settings->caCertificate);
}

TEST(Settings, RefusesBadFilesWithAMessageThatNamesNoSecret)
{
    struct Case {
        std::string text;
        const char* mentions;
    } cases[] = {
        {"not json", "not a JSON object"},
        {"[1,2]", "not a JSON object"},
        {settingsWith("", "consumerKey"), "\"consumerKey\" is missing"},
        {settingsWith("", "apiUrl"), "\"apiUrl\" is missing"},
        {settingsWith("\"pushUrl\":5"), "\"pushUrl\" must be a text"},
        {"{\"apiUrl\":1}", "\"apiUrl\" must be a text"},
    };
    for (const auto& c : cases) {
        const auto r = parseSettings(c.text, "settings.json");
        EXPECT_FALSE(r.settings) << c.text;
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
        // The three rows built by settingsWith contain the secret, so they give this check its
        // force.
        EXPECT_EQ(r.error.find(kSecret), std::string::npos) << r.error;
    }
    EXPECT_FALSE(loadSettingsFile("/nonexistent/settings.json").settings);
    // A FIFO in its place is refused at once, never waited on (it hung the start).
    const test::TemporaryFolder folder("kv-settings-fifo");
    const std::string fifo = folder / "settings.json";
    // Its owner may read it, so the refusal is not about permissions. A plain open for reading
    // would block here, as no writer ever comes.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto r = loadSettingsFile(fifo);
    EXPECT_FALSE(r.settings);
    EXPECT_NE(r.error.find("cannot read the settings file"), std::string::npos) << r.error;
}

} // namespace
} // namespace kv
