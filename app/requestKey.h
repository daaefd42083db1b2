#pragma once
// The key an upload that creates something carries (the Idempotency-Key header), so that the service can
// tell a second press of "Gönder" after a lost answer from a new question or answer: the same key while
// the same content is sent again, a new one once the content changed or the service took it. A screen
// owns one for its send button; a screen built anew starts with a new key.

#include <cstdint>
#include <string>

namespace kv {

inline constexpr const char* kRequestKeyHeader = "Idempotency-Key";

class RequestKey {
public:
    // The key for a body of this content (contentDigest of what is sent).
    [[nodiscard]] const std::string& forContent(std::uint64_t digest);
    // The service took what was sent: whatever is sent next is new.
    void forget() { m_key.clear(); }

private:
    std::string m_key;
    std::uint64_t m_digest = 0;
};

// What a multipart body says, without its boundary (which every build draws anew).
[[nodiscard]] std::uint64_t contentDigest(const std::string& body, const std::string& boundary);

} // namespace kv
