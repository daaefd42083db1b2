#pragma once
// The 44-byte header of a plain PCM WAV file. Voice answers are recorded as 16 kHz mono 16-bit PCM: a
// voice keeps its words at that rate, and 60 seconds stay under 2 MB (1 920 044 bytes).

#include <cstdint>
#include <string>

namespace kv {

inline constexpr int kRecordingSampleRate = 16000;
inline constexpr int kRecordingChannels = 1;
inline constexpr int kRecordingBits = 16;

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
