// userData.json is written only when its bytes change: the home's metadata answers, nearly always the
// same, leave the file alone.
#include "tests/screens/home/homeFixture.h"

#include <sys/stat.h>

namespace kv::test {
namespace {

ino_t inodeOf(const std::filesystem::path& file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(UserDataWrites, TheSameMetadataAgainAndAgainLeavesTheFileAlone)
{
    auto app = startHome("3");
    const auto file = app->dataDir() / "userData.json";
    app->advance(3500); // the home's first own poll has been answered and saved
    const ino_t before = inodeOf(file);
    ASSERT_NE(before, 0u);
    const auto polls = app->requests("user/meta/check").size();
    app->advance(30000);
    ASSERT_GT(app->requests("user/meta/check").size(), polls + 5) << "the polls did not run";
    EXPECT_EQ(inodeOf(file), before) << "the same record was written again"; // each write renames a new file in
}

} // namespace
} // namespace kv::test
