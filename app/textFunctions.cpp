/*
 * Cuts texts at a separator and tests whether a file can be opened.
 */
#include "app/textFunctions.h"

#include <filesystem>
#include <fstream>

namespace kv {

std::vector<std::string> split(std::string_view text, std::string_view separator)
{
    // An empty separator would match at start each time without moving on, and the loop would
    // never end.
    if (separator.empty())
        return {std::string(text)};
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

bool fileExists(const std::string& name, const std::string& dir)
{
    const std::string path = dir + "/" + name;
    std::error_code ec;
    // Opening a directory as a stream can succeed on Linux, so directories are ruled out first.
    if (std::filesystem::is_directory(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

} // namespace kv
