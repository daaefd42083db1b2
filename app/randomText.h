#pragma once
// Text drawn at random from an alphabet: the multipart boundary and the request key, which must not repeat
// between requests but guard nothing (neither is a secret).

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace kv {

[[nodiscard]] inline std::string randomText(std::string_view alphabet, int length)
{
    std::random_device rd;
    std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text;
    for (int i = 0; i < length; ++i)
        text += alphabet[pick(gen)];
    return text;
}

} // namespace kv
