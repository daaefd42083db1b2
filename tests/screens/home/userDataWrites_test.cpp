// userData.json is written only when its bytes change: the home's metadata answers, nearly always the
// same, leave the file alone; a file whose bytes differ from the record is written over, whole.
#include "tests/screens/home/homeFixture.h"
#include "tests/support/fileBytes.h"

#include <fstream>
#include <sys/stat.h>

namespace kv::test {
namespace {

ino_t inodeOf(const std::filesystem::path& file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(UserDataWrites, WrittenOnlyWhenTheBytesOnDiskDiffer)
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

    // Different bytes on disk (here a record cut short) are written over, whole, with the next answer.
    const std::string whole = fileBytes(file);
    std::ofstream(file, std::ios::trunc) << whole.substr(0, whole.size() / 2);
    app->advance(3500);
    EXPECT_NE(inodeOf(file), before) << "the damaged record was left as it was";
    EXPECT_EQ(fileBytes(file), whole);
}

} // namespace
} // namespace kv::test
