#pragma once
// The whole of a file as bytes, for a test to compare with what it expects; "" when it cannot be read
// (a test that needs the file to exist says so itself).
//
//     EXPECT_EQ(kv::test::fileBytes(folder / "userData.json"), R"({"token":"t"})");

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kv::test {

[[nodiscard]] inline std::string fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace kv::test
