// What a start maps: the window backend and Qt Widgets behind it are a module the window opens, so a
// headless run (a script, a test, a server) never loads them.
#include "e2eSupport.h"
#include "tests/support/temporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kv::e2e {
namespace {

namespace fs = std::filesystem;

bool mapped(pid_t pid, const std::string& library)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos)
            return true;
    return false;
}

TEST(StartLibraries, QtWidgetsIsMappedOnlyByAStartThatShowsTheWindow)
{
    if (!executablesPresent())
        GTEST_SKIP() << "kovalen is not built";
    const test::TemporaryFolder folder("kv-start-libraries");
    const fs::path settings = folder.path() / "settings.json";
    std::ofstream(settings) << R"({"apiUrl":"http://127.0.0.1:9/api/","consumerKey":"k","consumerSecret":"s",)"
                               R"("analyticsTrackingId":"t","pushAppId":"p","pushSenderId":"p"})";
    std::vector<std::string> argv{clientExecutable(), "--drive", "--settings", settings.string()};
    if (!inWindow())
        argv.insert(argv.begin() + 1, "--headless");
    ChildProcess client(argv, folder.path() / "client.err");
    client.writeLine(R"({"cmd":"advance","ms":100})");
    ASSERT_TRUE(client.readLine(30000));
    EXPECT_TRUE(mapped(client.pid(), "libQt6Gui"));
    EXPECT_EQ(mapped(client.pid(), "libkv_window"), inWindow());
    EXPECT_EQ(mapped(client.pid(), "libQt6Widgets"), inWindow());
    client.writeLine(R"({"cmd":"quit"})");
    ASSERT_TRUE(client.readLine(30000));
}

} // namespace
} // namespace kv::e2e
