#include "screens/account/passwordLink.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(PasswordLink, TakesPinAndPhoneAfterTheQuestionMark)
{
    struct Case {
        const char* url;
        bool valid;
        const char* pin;
        const char* phone;
    } cases[] = {
        {"kovalen://reset?12345,5551234567", true, "12345", "5551234567"},
        {"kovalen://anything at all/x?9,555", true, "9", "555"},
        {"kovalen://x?12345,5551234567,extra,more", true, "12345", "5551234567"},
        {"kovalen://?p,q", true, "p", "q"},
        {"kovalen://x?,5551234567", true, "", "5551234567"},
        {"kovalen://x?12345", false, "", ""},    // no comma
        {"kovalen://x12345,555", false, "", ""}, // no question mark
        {"https://x?12345,555", false, "", ""},  // other scheme
        {"", false, "", ""},
        {"kovalen://", false, "", ""},
    };
    for (const auto& c : cases) {
        const auto link = parsePasswordLink(c.url);
        ASSERT_EQ(link.has_value(), c.valid) << c.url;
        // An empty pin still makes a valid link, so validity is settled first and the values are
        // compared only when a link was returned.
        if (link) {
            EXPECT_EQ(link->pin, c.pin) << c.url;
            EXPECT_EQ(link->phone, c.phone) << c.url;
        }
    }
}

} // namespace
} // namespace kv
