/*
 * Converts between key/value pairs and form bodies, byte by byte. formEncode() escapes keys and
 * values separately before joining them, and formDecode() splits before it unescapes, so an
 * escaped "&" or "=" inside a value never acts as a separator.
 */
#include "app/formEncoding.h"

namespace kv {

namespace {

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
           c == '.' || c == '_';
}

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

std::string decodeComponent(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            // "%C3" gives 12 * 16 + 3 = 195. A "%" without two hex digits after it, as in "%4" at
            // the end, falls through and is kept.
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string formEncodeValue(std::string_view value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    for (const char ch : value) {
        // Where char is signed, bytes above 127 are negative and would index outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string formEncode(const FormFields& fields)
{
    std::string out;
    for (const auto& [key, value] : fields) {
        // Works as a test for the first pair because each pair adds at least "=".
        if (!out.empty())
            out += '&';
        out += formEncodeValue(key);
        out += '=';
        out += formEncodeValue(value);
    }
    return out;
}

FormFields formDecode(std::string_view body)
{
    FormFields out;
    std::size_t start = 0;
    // After a trailing "&" start equals the size; that last empty piece is skipped, and end + 1
    // then ends the loop.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        const auto pair = body.substr(start, end - start);
        if (!pair.empty()) {
            // Splits at the first "=" only: "a=b=c" gives "a" and "b=c".
            const auto eq = pair.find('=');
            if (eq == std::string_view::npos)
                out.emplace_back(decodeComponent(pair), "");
            else
                out.emplace_back(decodeComponent(pair.substr(0, eq)), decodeComponent(pair.substr(eq + 1)));
        }
        start = end + 1;
    }
    return out;
}

} // namespace kv
