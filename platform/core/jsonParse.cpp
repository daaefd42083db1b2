/*
 * Measures the nesting of a text in one pass without recursion, and hands it to the JSON parser
 * only if it stays within the limit.
 */
#include "platform/core/jsonParse.h"

namespace kv {

bool nestedDeeperThan(std::string_view text, int maxDepth)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 1, "[1]" passes and "[[1]]" stops at its second bracket.
            if (++depth > maxDepth)
                return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Unmatched closers must not take the depth below zero, or later openers would be
            // undercounted.
            --depth;
        }
    }
    return false;
}

nlohmann::json parseJson(std::string_view text, int maxDepth)
{
    if (nestedDeeperThan(text, maxDepth))
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

} // namespace kv
