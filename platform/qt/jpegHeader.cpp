#include "platform/qt/jpegHeader.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace kv {

std::optional<int> exifOrientation(const unsigned char* data, unsigned length)
{
    if (length < 14 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return std::nullopt;
    const unsigned char* tiff = data + 6;
    const unsigned size = length - 6;
    const bool little = tiff[0] == 'I';
    // Every offset comes from the file: each read checks that `bytes` fit after `at` by subtracting
    // from the size, never by adding to the offset (an offset near 2^32 would wrap the sum).
    const auto fits = [size](unsigned at, unsigned bytes) { return at <= size && size - at >= bytes; };
    auto u16 = [&](unsigned at) -> unsigned {
        return !fits(at, 2) ? 0 : little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
    };
    auto u32 = [&](unsigned at) -> unsigned {
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    const unsigned ifd = u32(4);
    if (!fits(ifd, 2))
        return std::nullopt;
    const unsigned entries = u16(ifd);
    const unsigned first = ifd + 2; // cannot wrap: ifd + 2 <= size
    for (unsigned i = 0; i < entries && fits(first, (i + 1) * 12); ++i) {
        const unsigned entry = first + i * 12;
        if (u16(entry) == 0x0112)
            return static_cast<int>(u16(entry + 8));
    }
    return std::nullopt;
}

std::optional<QSize> uprightJpegSize(const QString& path)
{
    // The markers up to the start of the scan. What the walk does not know (a 12-bit picture, a height
    // set later) goes to Qt's reader, as a turned picture does.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(QFile::encodeName(path).constData(), "rb"),
                                                               std::fclose);
    std::FILE* f = file.get();
    unsigned char soi[2] = {};
    if (!f || std::fread(soi, 1, 2, f) != 2 || soi[0] != 0xFF || soi[1] != 0xD8)
        return std::nullopt;
    std::optional<QSize> size;
    std::optional<int> orientation;
    std::vector<unsigned char> body;
    for (int segments = 0; segments < 1024; ++segments) {
        int code = std::fgetc(f);
        if (code != 0xFF)
            return std::nullopt;
        while (code == 0xFF) // fill bytes may stand before a marker's code
            code = std::fgetc(f);
        if (code == EOF || code == 0xD9)
            return std::nullopt;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7))
            continue;     // markers without a length
        // No orientation counts as upright. Without a frame header before the scan, size is still
        // empty and so is the answer.
        if (code == 0xDA) // the scan: the header is over
            return orientation.value_or(1) == 1 ? size : std::nullopt;
        unsigned char length[2];
        if (std::fread(length, 1, 2, f) != 2)
            return std::nullopt;
        // The length counts its own two bytes: 00 11 is 17, which leaves 15 to read or skip.
        const unsigned bytes = static_cast<unsigned>(length[0] << 8 | length[1]);
        if (bytes < 2)
            return std::nullopt;
        const unsigned rest = bytes - 2;
        // C0 to CF are frame headers except C4, C8 and CC, which have other uses.
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        // An APP1 that is not EXIF leaves orientation empty, so a later APP1 is still tried; the
        // first orientation found stands.
        const bool exif = code == 0xE1 && !orientation;
        if (!frame && !exif) {
            if (std::fseek(f, rest, SEEK_CUR) != 0)
                return std::nullopt;
            continue;
        }
        body.resize(rest);
        if (std::fread(body.data(), 1, rest, f) != rest)
            return std::nullopt;
        if (exif) {
            orientation = exifOrientation(body.data(), rest);
            continue;
        }
        if (size || rest < 6 || body[0] != 8)
            return std::nullopt;
        // Height comes before width, high byte first: 04 38 07 80 is 1080 high and 1920 wide.
        const int height = body[1] << 8 | body[2], width = body[3] << 8 | body[4];
        if (width == 0 || height == 0)
            return std::nullopt;
        size = QSize(width, height);
    }
    return std::nullopt;
}

} // namespace kv
