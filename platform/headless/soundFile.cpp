/*
 * Writes silent WAV recordings and works out how long a sound file plays. Both readers load the
 * whole file into memory and walk its bytes: a WAV is measured exactly from its format and data
 * chunks, and what does not parse as one is searched for a first MP3 frame, whose bit rate is
 * taken for the rest of the file.
 */
#include "platform/headless/soundFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace kv {

namespace {

// Little-endian: the bytes 44 AC (hex) give 0xAC44, which is 44100. Nothing is bounds-checked
// here, so callers compare with b.size() first.
std::uint32_t getU16(const std::vector<unsigned char>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8);
}

std::uint32_t getU32(const std::vector<unsigned char>& b, std::size_t at)
{
    return getU16(b, at) | (getU16(b, at + 2) << 16);
}

std::optional<std::vector<unsigned char>> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

bool hasTag(const std::vector<unsigned char>& b, std::size_t at, const char* tag)
{
    return at + 4 <= b.size() && std::equal(tag, tag + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
}

std::optional<WavFormat> parseWav(const std::vector<unsigned char>& b)
{
    if (b.size() < 12 || !hasTag(b, 0, "RIFF") || !hasTag(b, 8, "WAVE"))
        return std::nullopt;
    std::optional<WavFormat> format;
    // A data chunk that comes before the format chunk is skipped, because its bytes have no length
    // in time yet.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = getU32(b, at + 4);
        const std::size_t body = at + 8;
        if (hasTag(b, at, "fmt ") && size >= 16 && body + 16 <= b.size()) {
            if (getU16(b, body) != 1) // only plain PCM has a length we can compute from bytes
                return std::nullopt;
            format = WavFormat{static_cast<int>(getU32(b, body + 4)), static_cast<int>(getU16(b, body + 2)),
                               static_cast<int>(getU16(b, body + 14)), 0};
        } else if (hasTag(b, at, "data") && format) {
            // A recorder that was killed leaves a too-large size; only the bytes present play.
            const std::size_t present = std::min<std::size_t>(size, b.size() - body);
            // 44100 Hz, mono, 16 bits: 44100 * 1 * 2 / 1000 = 88.2 bytes per ms, so 88200 bytes
            // last 1000 ms. Fewer than 8 bits per sample divide to 0 and are refused below.
            const double bytesPerMs = format->sampleRate * format->channels * (format->bitsPerSample / 8) / 1000.0;
            if (bytesPerMs <= 0)
                return std::nullopt;
            format->durationMs = static_cast<double>(present) / bytesPerMs;
            return format;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

std::optional<double> estimateMp3(const std::vector<unsigned char>& b)
{
    std::size_t at = 0;
    if (b.size() >= 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3') {
        // An ID3v2 size uses 7 bits of each byte: 0, 0, 2, 1 means 2 * 128 + 1 = 257, so the
        // search starts at 267, or at 277 when the flag for a footer is set.
        const std::size_t tag = (b[6] & 0x7f) << 21 | (b[7] & 0x7f) << 14 | (b[8] & 0x7f) << 7 | (b[9] & 0x7f);
        at = 10 + tag + ((b[5] & 0x10) ? 10 : 0);
    }
    static constexpr std::array<int, 15> kMpeg1Layer3{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<int, 15> kMpeg2Layer3{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    // Eleven set bits mark a frame, but other data can hold them too, so a candidate with reserved
    // or unusable fields is passed over and the search goes on one byte later.
    for (; at + 4 <= b.size(); ++at) {
        if (b[at] != 0xff || (b[at + 1] & 0xe0) != 0xe0)
            continue;
        const int version = (b[at + 1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        const int layer = (b[at + 1] >> 1) & 3;   // 1: Layer III
        const int bitrateIndex = b[at + 2] >> 4;
        if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15)
            continue;
        const int kbps = version == 3 ? kMpeg1Layer3[static_cast<std::size_t>(bitrateIndex)]
                                      : kMpeg2Layer3[static_cast<std::size_t>(bitrateIndex)];
        // 160000 bytes at 128 kbit/s: 1280000 / 128 = 10000 ms.
        return static_cast<double>(b.size() - at) * 8.0 / kbps; // bits / (kbit/s) = ms
    }
    return std::nullopt;
}

} // namespace

bool writeSilentWav(const std::string& path, double durationMs, int sampleRate)
{
    // A negative duration counts as 0 and leaves just the header. 1.5 ms at 16000 Hz is 24
    // samples, or 48 bytes.
    const auto samples = static_cast<std::uint32_t>(std::llround(std::max(0.0, durationMs) * sampleRate / 1000.0));
    const std::uint32_t dataBytes = samples * 2;
    const std::string header = pcmWavHeader(sampleRate, 1, 16, dataBytes);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    const std::string silence(64 * 1024, '\0');
    for (std::uint32_t left = dataBytes; left > 0;) {
        const std::uint32_t n = std::min<std::uint32_t>(left, static_cast<std::uint32_t>(silence.size()));
        out.write(silence.data(), n);
        left -= n;
    }
    return static_cast<bool>(out.flush());
}

std::optional<WavFormat> readWavFormat(const std::string& path)
{
    const auto bytes = readAll(path);
    return bytes ? parseWav(*bytes) : std::nullopt;
}

std::optional<double> soundDurationMs(const std::string& path)
{
    const auto bytes = readAll(path);
    if (!bytes)
        return std::nullopt;
    if (auto wav = parseWav(*bytes))
        return wav->durationMs;
    return estimateMp3(*bytes);
}

} // namespace kv
