#include "photoMetadata.h"

#include <cstdint>

namespace kv {

namespace {
constexpr unsigned char kSos = 0xDA, kEoi = 0xD9, kComment = 0xFE, kApp0 = 0xE0, kApp1 = 0xE1, kApp2 = 0xE2,
                        kApp14 = 0xEE, kApp15 = 0xEF;

unsigned char byteAt(const std::string& s, std::size_t at)
{
    return static_cast<unsigned char>(s[at]);
}

bool startsWith(const std::string& s, std::size_t at, std::size_t size, const std::string& prefix)
{
    return size >= prefix.size() && s.compare(at, prefix.size(), prefix) == 0;
}

// The orientation (1 to 8) in a TIFF block of EXIF, 0 when there is none. Every offset comes from the file,
// so each is compared with what is left before it is used; none is added to before that.
int orientationIn(const std::string& tiff)
{
    const std::size_t size = tiff.size();
    if (size < 8)
        return 0;
    const bool little = tiff.compare(0, 2, "II") == 0;
    if (!little && tiff.compare(0, 2, "MM") != 0)
        return 0;
    auto u16 = [&](std::size_t at) -> std::uint32_t {
        std::uint32_t a = byteAt(tiff, at), b = byteAt(tiff, at + 1);
        return little ? a | b << 8 : a << 8 | b;
    };
    auto u32 = [&](std::size_t at) -> std::uint32_t {
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    if (u16(2) != 42)
        return 0;
    const std::size_t ifd = u32(4);
    if (ifd > size - 2)
        return 0;
    const std::size_t count = u16(ifd);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = ifd + 2 + 12 * i; // ifd <= size and 12 * i < 800 kB: no wrap
        if (size < 12 || entry > size - 12)
            return 0;
        if (u16(entry) == 0x0112) {
            const std::uint32_t value = u16(entry + 2) == 3 ? u16(entry + 8) : 0;
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 0;
        }
    }
    return 0;
}

// An APP1 segment of EXIF holding only the orientation.
std::string orientationSegment(int orientation)
{
    std::string s = "\xFF\xE1";
    s += '\0';
    s += static_cast<char>(34);
    s += std::string("Exif\0\0MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 25);
    s += static_cast<char>(orientation);
    s += std::string(6, '\0'); // the value's padding, then no next IFD
    return s;
}

bool keeps(unsigned char marker, const std::string& jpeg, std::size_t payload, std::size_t size)
{
    if (marker == kComment)
        return false;
    if (marker < kApp1 || marker > kApp15)
        return true;
    return (marker == kApp2 && startsWith(jpeg, payload, size, std::string("ICC_PROFILE\0", 12))) ||
           (marker == kApp14 && startsWith(jpeg, payload, size, "Adobe"));
}
} // namespace

std::optional<std::string> withoutPhotoMetadata(const std::string& jpeg)
{
    const std::size_t size = jpeg.size();
    if (size < 4 || byteAt(jpeg, 0) != 0xFF || byteAt(jpeg, 1) != 0xD8)
        return std::nullopt;
    std::string out = "\xFF\xD8";
    std::size_t afterApp0 = 2; // where the orientation goes: after SOI, or after a JFIF segment right there
    int orientation = 0;
    std::size_t at = 2;
    while (at < size) {
        if (byteAt(jpeg, at) != 0xFF)
            return std::nullopt;
        while (at < size && byteAt(jpeg, at) == 0xFF) // fill bytes
            ++at;
        if (at == size)
            return std::nullopt;
        const unsigned char marker = byteAt(jpeg, at++);
        if (marker == kEoi) {
            out += "\xFF\xD9";
            break;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // markers without a length
            out += '\xFF';
            out += static_cast<char>(marker);
            continue;
        }
        if (size - at < 2)
            return std::nullopt;
        const std::size_t length = std::size_t{byteAt(jpeg, at)} << 8 | byteAt(jpeg, at + 1);
        if (length < 2 || length > size - at)
            return std::nullopt;
        const std::size_t payload = at + 2, payloadSize = length - 2;
        if (marker == kApp1 && startsWith(jpeg, payload, payloadSize, std::string("Exif\0\0", 6)) && orientation == 0)
            orientation = orientationIn(jpeg.substr(payload + 6, payloadSize - 6));
        if (keeps(marker, jpeg, payload, payloadSize)) {
            out += '\xFF';
            out += static_cast<char>(marker);
            out.append(jpeg, at, length);
            if (marker == kApp0 && out.size() == 4 + length)
                afterApp0 = out.size();
        }
        at += length;
        if (marker != kSos)
            continue;
        // The scan's data runs to the next marker that is neither a stuffed 0xFF nor a restart.
        const std::size_t scan = at;
        while (at < size) {
            if (byteAt(jpeg, at) != 0xFF || at + 1 == size) {
                ++at;
                continue;
            }
            const unsigned char next = byteAt(jpeg, at + 1);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                at += 2;
            else if (next == 0xFF)
                ++at;
            else
                break;
        }
        out.append(jpeg, scan, at - scan);
    }
    if (orientation > 1)
        out.insert(afterApp0, orientationSegment(orientation));
    return out;
}

} // namespace kv
