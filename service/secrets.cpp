/*
 * Draws random tokens and digits from OpenSSL, and makes and checks the hashes stored in place of
 * passwords and codes. New password hashes are Argon2id, while verifyPassword picks the method
 * from the stored text and can also recompute PBKDF2. Digests leave as lower-case hex, so they can
 * be compared as text. Failing randomness, password hashing or HMAC throws, whereas a malformed
 * stored hash just does not verify.
 */
#include "secrets.h"

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace kv::secrets {

namespace {
// OWASP's first Argon2id choice: 19 MiB of memory, two passes, one lane.
constexpr std::uint32_t kArgonMemoryKiB = 19 * 1024;
constexpr std::uint32_t kArgonPasses = 2;
constexpr std::uint32_t kArgonLanes = 1;
constexpr std::size_t kArgonSaltBytes = 16;
constexpr std::size_t kArgonHashBytes = 32;
// Must agree with the constants above as the encoded hash shows them (19 * 1024 gives m=19456);
// otherwise needsRehash would report even a fresh hash as outdated.
const char* const kArgonPrefix = "$argon2id$v=19$m=19456,t=2,p=1$";

std::string toHex(const unsigned char* data, std::size_t size)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

std::vector<unsigned char> randomBytes(std::size_t count)
{
    std::vector<unsigned char> bytes(count);
    if (RAND_bytes(bytes.data(), static_cast<int>(count)) != 1)
        throw std::runtime_error("no randomness");
    return bytes;
}

std::string derive(const std::string& password, const std::string& salt, int iterations)
{
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), sizeof out, out) != 1)
        throw std::runtime_error("password hashing failed");
    return toHex(out, sizeof out);
}
} // namespace

std::string randomHex(std::size_t bytes)
{
    auto b = randomBytes(bytes);
    return toHex(b.data(), b.size());
}

// Rejected bytes yield no digit, so a batch may fall short and another is drawn. For count 3, the
// bytes 253, 17, 130 give "70", and the next batch supplies the last digit.
std::string randomDigits(std::size_t count)
{
    std::string out;
    while (out.size() < count) {
        // Rejecting 250..255 keeps every digit equally likely.
        for (unsigned char b : randomBytes(count))
            if (b < 250 && out.size() < count)
                out += static_cast<char>('0' + b % 10);
    }
    return out;
}

std::string sha256Hex(const std::string& text)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), out, &size, EVP_sha256(), nullptr);
    return toHex(out, size);
}

std::string hashPassword(const std::string& password)
{
    auto salt = randomBytes(kArgonSaltBytes);
    // The encoded length includes the terminating NUL, which the return below drops by reading the
    // buffer as a C string.
    std::vector<char> encoded(
        argon2_encodedlen(kArgonPasses, kArgonMemoryKiB, kArgonLanes, kArgonSaltBytes, kArgonHashBytes, Argon2_id));
    if (argon2id_hash_encoded(kArgonPasses, kArgonMemoryKiB, kArgonLanes, password.data(), password.size(), salt.data(),
                              salt.size(), kArgonHashBytes, encoded.data(), encoded.size()) != ARGON2_OK)
        throw std::runtime_error("password hashing failed");
    return encoded.data();
}

bool verifyPassword(const std::string& password, const std::string& stored)
{
    // Argon2 reads salt and costs from the stored text, so hashes made with other parameters still
    // verify.
    if (stored.rfind("$argon2id$", 0) == 0)
        return argon2id_verify(stored.c_str(), password.data(), password.size()) == ARGON2_OK;
    // pbkdf2-sha256$<rounds>$<salt>$<hash>, as earlier databases keep them.
    auto a = stored.find('$'), b = stored.find('$', a + 1), c = stored.find('$', b + 1);
    // In "pbkdf2-sha256$1000$ab$cd" the separators are at 13, 18 and 21. A missing one must be
    // caught before the substr calls below use these positions.
    if (stored.rfind("pbkdf2-sha256$", 0) != 0 || b == std::string::npos || c == std::string::npos)
        return false;
    int iterations = 0;
    try {
        iterations = std::stoi(stored.substr(a + 1, b - a - 1));
    } catch (const std::exception&) {
        return false;
    }
    // The round count comes from stored text, so the upper bound caps the work one check can cost.
    if (iterations <= 0 || iterations > 10'000'000)
        return false;
    std::string salt = stored.substr(b + 1, c - b - 1);
    return equalConstantTime(derive(password, salt, iterations), stored.substr(c + 1));
}

bool needsRehash(const std::string& stored)
{
    return stored.rfind(kArgonPrefix, 0) != 0;
}

// The static is initialised once, even with concurrent callers; the random password behind it is
// kept nowhere.
const std::string& standInPasswordHash()
{
    static const std::string hash = hashPassword(randomHex(16));
    return hash;
}

std::string keyedHash(const std::string& key, const std::string& text)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(text.data()), text.size(), out, &size))
        throw std::runtime_error("keyed hash failed");
    return toHex(out, size);
}

// CRYPTO_memcmp needs equal sizes, so a length mismatch returns early; only the content is
// compared in constant time.
bool equalConstantTime(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace kv::secrets
