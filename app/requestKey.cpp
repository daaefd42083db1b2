#include "app/requestKey.h"

#include "app/randomText.h"

namespace kv {

namespace {

std::string randomKey()
{
    return randomText("0123456789abcdef", 32);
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
