#pragma once
// The 44-byte header of a plain PCM WAV file. Voice answers are recorded as 16 kHz mono 16-bit PCM: a
// voice keeps its words at that rate, and 60 seconds stay under 2 MB (1 920 044 bytes).

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace kv {

inline constexpr int kRecordingSampleRate = 16000;
inline constexpr int kRecordingChannels = 1;
inline constexpr int kRecordingBits = 16;

// The length in milliseconds of a PCM WAV file's sound, from its header (any chunks before "data" are
// stepped over); nothing when the bytes are not such a file's beginning.
[[nodiscard]] inline std::optional<double> pcmWavLengthMs(const std::string& head, std::uint64_t fileBytes)
{
    const auto u32 = [&head](std::size_t at) -> std::uint32_t {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(head[at + static_cast<std::size_t>(i)]);
        return v;
    };
    if (head.size() < 12 || head.compare(0, 4, "RIFF") != 0 || head.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    std::uint32_t bytesPerSecond = 0;
    for (std::size_t at = 12; at + 8 <= head.size();) {
        const std::uint32_t size = u32(at + 4);
        if (head.compare(at, 4, "fmt ") == 0 && at + 16 <= head.size())
            bytesPerSecond = u32(at + 16);
        if (head.compare(at, 4, "data") == 0) {
            if (bytesPerSecond == 0)
                return std::nullopt;
            // A recording cut short promises more than the file holds: what is there is what plays.
            const std::uint64_t there = fileBytes > at + 8 ? fileBytes - (at + 8) : 0;
            return static_cast<double>(std::min<std::uint64_t>(size, there)) * 1000.0 / bytesPerSecond;
        }
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

[[nodiscard]] inline std::string pcmWavHeader(int sampleRate, int channels, int bitsPerSample, std::uint32_t dataBytes)
{
    std::string h;
    h.reserve(44);
    const auto u16 = [&h](std::uint32_t v) {
        h.push_back(static_cast<char>(v & 0xff));
        h.push_back(static_cast<char>((v >> 8) & 0xff));
    };
    const auto u32 = [&u16](std::uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    };
    const auto blockAlign = static_cast<std::uint32_t>(channels * (bitsPerSample / 8));
    h += "RIFF";
    u32(36 + dataBytes);
    h += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(static_cast<std::uint32_t>(channels));
    u32(static_cast<std::uint32_t>(sampleRate));
    u32(static_cast<std::uint32_t>(sampleRate) * blockAlign);
    u16(blockAlign);
    u16(static_cast<std::uint32_t>(bitsPerSample));
    h += "data";
    u32(dataBytes);
    return h;
}

} // namespace kv
