#include "app/privateFolder.h"
#include "platform/core/jsonParse.h"
#include "tests/support/temporaryFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;

class PrivateFolderTest : public ::testing::Test {
protected:
    std::string made(const char* name, mode_t mode)
    {
        const std::string p = (root / name).string();
        ::mkdir(p.c_str(), 0700);
        ::chmod(p.c_str(), mode);
        return p;
    }
    const test::TemporaryFolder folder{"kv-private-test"};
    const fs::path root = folder.path();
};

TEST_F(PrivateFolderTest, OnlyOurOwnDirectoryClosedToOthersIsUsed)
{
    // The link's target has an acceptable mode and owner, so a refusal is due to the link itself.
    const std::string elsewhere = made("elsewhere", 0700);
    const std::string link = (root / "link").string();
    fs::create_symlink(elsewhere, link);
    std::ofstream((root / "file").string()) << "x";
    struct Case {
        std::string path;
        bool usable;
    } cases[] = {
        {made("own", 0700), true},
        {made("readable", 0755), true}, // closed first: nobody else could have put anything in it
        {made("open", 0777), false},    // anyone could have planted links in it
        {made("groupWritable", 0770), false},
        {link, false},
        {(root / "file").string(), false},
    };
    for (const auto& c : cases) {
        const PrivateFolder f = privateFolderAt(c.path);
        EXPECT_EQ(f.error.empty(), c.usable) << c.path << ": " << f.error;
        if (c.usable) {
            struct stat st {};
            // lstat does not follow links, so the mode read is that of the path itself; 0755 must
            // have become 0700.
            ASSERT_EQ(::lstat(c.path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u) << c.path;
        }
    }
    const std::string missing = (root / "missing").string();
    EXPECT_TRUE(privateFolderAt(missing).error.empty());
    EXPECT_TRUE(fs::is_directory(missing));
}

TEST_F(PrivateFolderTest, ADirectoryOfAnotherUserIsRefused)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "making a directory of another user needs root";
    // Mode 0700 is acceptable, which leaves the owner as the reason for refusal.
    const std::string theirs = made("theirs", 0700);
    ASSERT_EQ(::chown(theirs.c_str(), 4242, 4242), 0);
    EXPECT_NE(privateFolderAt(theirs).error.find("belongs to another user"), std::string::npos);
}

TEST_F(PrivateFolderTest, TheTemporaryDirectoryIsNeverAGuessableSharedName)
{
    // Someone else made the old fixed name first, open to all.
    const std::string planted = made(("kovalen-" + std::to_string(::getuid())).c_str(), 0777);
    const PrivateFolder a = temporaryFolder(std::nullopt, "", root.string());
    const PrivateFolder b = temporaryFolder(std::nullopt, "", root.string());
    ASSERT_TRUE(a.error.empty()) << a.error;
    EXPECT_TRUE(a.fresh);
    EXPECT_NE(a.path, planted);
    EXPECT_NE(a.path, b.path);
    EXPECT_FALSE(whyNotPrivate(a.path));

    const std::string runtime = made("runtime", 0700);
    // A private runtime directory gives a fixed name inside it, so the result is not fresh.
    const PrivateFolder r = temporaryFolder(std::nullopt, runtime, root.string());
    EXPECT_EQ(r.path, runtime + "/kovalen");
    EXPECT_FALSE(r.fresh);
    // A runtime directory that is not the user's own is not trusted either.
    const PrivateFolder shared = temporaryFolder(std::nullopt, made("sharedRuntime", 0777), root.string());
    EXPECT_TRUE(shared.fresh);
    // An explicitly given path that is open to others yields an error.
    EXPECT_TRUE(temporaryFolder(std::string(planted), "", root.string()).error.size() > 0);
}

TEST(JsonDepth, TextsNestedDeeperThanTheLimitAreRefusedBeforeParsing)
{
    // nested(2, '[', ']') gives [[]], so the depth is the number of brackets open at the innermost
    // point. The limit itself still parses; one more level does not.
    const auto nested = [](int depth, char open, char close) {
        return std::string(static_cast<std::size_t>(depth), open) + std::string(static_cast<std::size_t>(depth), close);
    };
    EXPECT_FALSE(parseJson(nested(kMaxJsonDepth, '[', ']')).is_discarded());
    EXPECT_TRUE(parseJson(nested(kMaxJsonDepth + 1, '[', ']')).is_discarded());
    // 100 000 levels: parsing is fine, but copying the value recursed once per level and ended the process.
    EXPECT_TRUE(parseJson("{\"Authorization\":\"t\",\"userInfo\":" + nested(100000, '[', ']') + "}").is_discarded());
    // Brackets inside strings, escaped quotes included, are text and do not count.
    EXPECT_FALSE(parseJson("[\"" + std::string(2000, '[') + "\\\"" + std::string(2000, '{') + "\"]").is_discarded());
    EXPECT_TRUE(parseJson("not json").is_discarded());
}

} // namespace
} // namespace kv
