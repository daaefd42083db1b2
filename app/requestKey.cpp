#include "app/requestKey.h"

#include <random>

namespace kv {

namespace {

std::string randomKey()
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device rd;
    std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
    std::uniform_int_distribution<int> pick(0, 15);
    std::string key;
    for (int i = 0; i < 32; ++i)
        key += kHex[pick(gen)];
    return key;
}

} // namespace

const std::string& RequestKey::forContent(std::uint64_t digest)
{
    if (m_key.empty() || digest != m_digest) {
        m_key = randomKey();
        m_digest = digest;
    }
    return m_key;
}

std::uint64_t contentDigest(const std::string& body, const std::string& boundary)
{
    // FNV-1a: a change of any byte outside the boundaries gives another digest; no adversary chooses them.
    std::uint64_t h = 14695981039346656037ULL;
    std::size_t at = 0;
    while (at < body.size()) {
        if (!boundary.empty() && body.compare(at, boundary.size(), boundary) == 0) {
            at += boundary.size();
            continue;
        }
        h = (h ^ static_cast<unsigned char>(body[at++])) * 1099511628211ULL;
    }
    return h;
}

} // namespace kv
