/*
 * Tables of inputs and expected results pin down split, localImageName and fileExists. The first
 * two work on text alone, while the last one needs real files and gets them in a temporary folder.
 */
#include "app/imageDownload.h"
#include "app/textFunctions.h"
#include "tests/support/temporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kv {
namespace {

TEST(Split, PiecesBetweenSeparators)
{
    // There is one piece more than there are separators, so an empty text gives one empty piece
    // and "," gives two. A separator of several characters counts as a whole: "XY" cuts "aXYbXYc"
    // into three.
    struct Case {
        const char* text;
        const char* sep;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,b,,c", ",", {"a", "b", "", "c"}},
        {"abc", ",", {"abc"}},
        {"", ",", {""}},
        {",", ",", {"", ""}},
        {"x?12345,5551234567", "?", {"x", "12345,5551234567"}},
        {"http://h/question/05/p.jpg", "question/", {"http://h/", "05/p.jpg"}},
        {"aXYbXYc", "XY", {"a", "b", "c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split(c.text, c.sep), c.pieces) << c.text;
}

TEST(LocalImageName, TextAfterTheMarkerWithSlashesReplaced)
{
    // For the first row the text after "question/" is "05/photo.jpg", and its slash becomes a
    // dash, giving "indirilen/05-photo.jpg". A query such as "?v=2" stays part of the name.
    struct Case {
        const char* url;
        const char* marker;
        std::optional<std::string> name;
    } cases[] = {
        {"http://s/files/question/05/photo.jpg", "question/", "indirilen/05-photo.jpg"},
        {"http://s/files/question/a.jpg?v=2", "question/", "indirilen/a.jpg?v=2"},
        {"http://s/question/x/question/y.jpg", "question/", "indirilen/x-"}, // up to the next marker
        {"http://s/creditpackages/10.png", "creditpackages/", "indirilen/10.png"},
        // refused: nothing after the marker, no marker, or a name that names a directory
        {"http://s/files/question/", "question/", std::nullopt},
        {"http://s/files/answer/p.jpg", "question/", std::nullopt},
        {"http://s/question/..", "question/", std::nullopt},
        {"http://s/question/.", "question/", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localImageName(c.url, c.marker), c.name) << c.url;
    // Slashes cannot survive, so "../" sequences become a harmless plain name.
    EXPECT_EQ(localImageName("http://s/question/../../etc/passwd", "question/"), "indirilen/..-..-etc-passwd");
}

TEST(FileExists, OnlyReadableFiles)
{
    const test::TemporaryFolder folder("kv-file-exists");
    const std::filesystem::path& dir = folder.path();
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(dir / "a.jpg") << "x";
    EXPECT_TRUE(fileExists("a.jpg", dir.string()));
    EXPECT_FALSE(fileExists("b.jpg", dir.string()));
    // The folder exists, but a directory does not count as a file.
    EXPECT_FALSE(fileExists("sub", dir.string()));
}

} // namespace
} // namespace kv
