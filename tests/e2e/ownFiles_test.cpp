// A driven run given no folders must not touch the user's own: it works in fresh private folders and
// removes them when it ends.
#include "e2eSupport.h"
#include "tests/support/fileBytes.h"
#include "tests/support/temporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <thread>
#include <vector>

namespace kv::e2e {
namespace {

namespace fs = std::filesystem;

TEST(OwnFiles, ADrivenRunWithoutFoldersLeavesTheUsersRecordAloneAndCleansUp)
{
    if (!executablesPresent())
        GTEST_SKIP() << "kovalen is not built";
    const test::TemporaryFolder folder("kv-ownfiles");
    const fs::path& root = folder.path();
    const fs::path home = root / "home", tmp = root / "tmp", own = home / ".local/share/kovalen";
    fs::create_directories(own);
    fs::create_directories(tmp);
    fs::create_directories(root / "run"); // Qt's runtime folder, which would otherwise go under TMPDIR
    fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(own / "userData.json") << R"({"token":"the-users-own-token"})";
    const fs::path settings = root / "settings.json";
    std::ofstream(settings) << R"({"apiUrl":"http://127.0.0.1:9/api/","consumerKey":"k","consumerSecret":"s",)"
                               R"("analyticsTrackingId":"t","pushAppId":"p","pushSenderId":"p"})";
    {
        std::vector<std::string> argv{"/usr/bin/env",
                                      "-u",
                                      "XDG_DATA_HOME",
                                      "HOME=" + home.string(),
                                      "TMPDIR=" + tmp.string(),
                                      "XDG_RUNTIME_DIR=" + (root / "run").string(),
                                      clientExecutable(),
                                      "--drive",
                                      "--settings",
                                      settings.string()};
        if (!inWindow())
            argv.insert(argv.begin() + 7, "--headless");
        ChildProcess client(argv, root / "client.err");
        client.writeLine(R"({"cmd":"advance","ms":500})");
        ASSERT_TRUE(client.readLine(30000));
        // The run's folders exist while it runs, in the temporary directory it was given.
        int runFolders = 0;
        for (const auto& e : fs::directory_iterator(tmp))
            runFolders += e.path().filename().string().rfind("kovalen-", 0) == 0;
        EXPECT_EQ(runFolders, 2);
        client.writeLine(R"({"cmd":"quit"})");
        ASSERT_TRUE(client.readLine(30000));
        EXPECT_FALSE(client.readLine(30000)) << "the client did not end";
        // Its output closes as the driver ends; the folders go just after, as the session is taken down.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::is_empty(tmp) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(test::fileBytes(own / "userData.json"), R"({"token":"the-users-own-token"})");
    std::string left;
    for (const auto& e : fs::recursive_directory_iterator(tmp))
        left += " " + e.path().lexically_relative(tmp).string();
    EXPECT_TRUE(left.empty()) << "the run left behind:" << left;
}

} // namespace
} // namespace kv::e2e
