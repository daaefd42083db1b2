/*
 * Checks that form fields turn into a URL-encoded body and decode back unchanged. One table of
 * values serves two tests: the first compares with the encodings written there, the last with what
 * Node prints for the same values, and is skipped where Node is absent.
 */
#include "app/formEncoding.h"
#include "tests/support/temporaryFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

namespace kv {
namespace {

struct Case {
    const char* value;
    const char* encoded;
};

// Values users type that break naive encoders.
const Case kCases[] = {
    {"a&b=c", "a%26b%3Dc"},
    {"1+1=2", "1%2B1%3D2"},
    {"100%", "100%25"},
    {"iki kelime", "iki+kelime"},
    {"*-._~", "*-._%7E"},
    {"şğüöçıİ", "%C5%9F%C4%9F%C3%BC%C3%B6%C3%A7%C4%B1%C4%B0"},
    {"😀", "%F0%9F%98%80"},
    {"satır\nsatır", "sat%C4%B1r%0Asat%C4%B1r"},
    {"", ""},
    {"{\"uuid\":\"x/y\"}", "%7B%22uuid%22%3A%22x%2Fy%22%7D"},
};

// Encoding works on UTF-8 bytes, not characters: ş is C5 9F and becomes %C5%9F. A space becomes +,
// so a typed + has to become %2B to stay distinct.
TEST(FormEncoding, EncodesEachByteByTheFormRule)
{
    for (const auto& c : kCases)
        EXPECT_EQ(formEncodeValue(c.value), c.encoded) << c.value;
}

TEST(FormEncoding, JoinsPairsInOrderAndDecodesBack)
{
    const FormFields fields = {{"mobilePhone", "5551234567"}, {"message", "a&b=c + 100% şey"}, {"empty", ""}};
    const auto body = formEncode(fields);
    EXPECT_EQ(body, "mobilePhone=5551234567&message=a%26b%3Dc+%2B+100%25+%C5%9Fey&empty=");
    EXPECT_EQ(formDecode(body), fields);
}

// Node's URLSearchParams is the reference serialiser: the body must match it byte for byte.
TEST(FormEncoding, MatchesNodeUrlSearchParams)
{
    if (std::system("node --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "node is not installed";
    // An array of pairs, because every case uses the key k and an object would keep only one of
    // them.
    nlohmann::json pairs = nlohmann::json::array();
    FormFields fields;
    for (const auto& c : kCases) {
        fields.emplace_back("k", c.value);
        pairs.push_back({"k", c.value});
    }
    const test::TemporaryFolder folder("kv-form-encoding");
    const std::string input = (folder / "form_pairs.json").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before node reads it.
    std::ofstream(input) << pairs.dump();
    const std::string cmd = "node -e 'const p=JSON.parse(require(\"fs\").readFileSync(process.argv[1],\"utf8\"));"
                            "process.stdout.write(new URLSearchParams(p).toString())' " +
                            input;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string node;
    std::array<char, 4096> buf{};
    // fread returns 0 at the end of the output, and the count is passed on because the buffer has
    // no terminator.
    while (const auto n = fread(buf.data(), 1, buf.size(), pipe.get()))
        node.append(buf.data(), n);
    EXPECT_EQ(formEncode(fields), node);
}

} // namespace
} // namespace kv
