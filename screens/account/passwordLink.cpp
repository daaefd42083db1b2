/*
 * Narrows a link by successive splits, returning nullopt once one gives fewer than two pieces.
 */
#include "screens/account/passwordLink.h"

#include "app/textFunctions.h"

namespace kv {

std::optional<PasswordLink> parsePasswordLink(const std::string& url)
{
    const auto afterScheme = split(url, "kovalen://");
    if (afterScheme.size() < 2)
        return std::nullopt;
    const auto afterQuestion = split(afterScheme[1], "?");
    if (afterQuestion.size() < 2)
        return std::nullopt;
    const auto pieces = split(afterQuestion[1], ",");
    if (pieces.size() < 2)
        return std::nullopt;
    // With "12,34,56" after the question mark, 12 and 34 are kept and 56 is dropped.
    return PasswordLink{pieces[0], pieces[1]};
}

} // namespace kv
