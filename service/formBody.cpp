/*
 * Turns a URL-encoded form body into a map of decoded keys and values. parse splits at '&' and the
 * first '=' before decoding, so an encoded %26 or %3D stays part of its value. One malformed
 * escape rejects the whole body.
 */
#include "formBody.h"

namespace kv {

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::optional<std::string> FormBody::decode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+')
            out += ' ';
        else if (c == '%') {
            // Two characters must follow the '%': "%41" passes with 2 < 3, while "%4" is refused.
            if (i + 2 >= text.size())
                return std::nullopt;
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            // Gives one byte: "%C3" becomes 12 * 16 + 3 = 195.
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else
            out += c;
    }
    return out;
}

std::optional<FormBody> FormBody::parse(const std::string& body)
{
    FormBody form;
    std::size_t pos = 0;
    while (pos <= body.size() && !body.empty()) {
        std::size_t end = body.find('&', pos);
        if (end == std::string::npos)
            end = body.size();
        std::string pair = body.substr(pos, end - pos);
        if (!pair.empty()) {
            std::size_t eq = pair.find('=');
            auto key = decode(pair.substr(0, eq));
            // A pair without '=' is a key with an empty value.
            auto value = decode(eq == std::string::npos ? std::string() : pair.substr(eq + 1));
            if (!key || !value)
                return std::nullopt;
            // The first occurrence wins, so a repeated key cannot override a checked one.
            form.m_values.emplace(*key, *value);
        }
        pos = end + 1;
    }
    return form;
}

// An absent key and an empty value look the same to the caller.
std::string FormBody::get(const std::string& key) const
{
    auto it = m_values.find(key);
    return it == m_values.end() ? std::string() : it->second;
}

} // namespace kv
