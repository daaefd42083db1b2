#pragma once
// Sound files as the simulated audio device sees them: it writes mono 16-bit WAV recordings and needs
// the length of what it plays, so playback ends after the right amount of virtual time.

#include "platform/device/wavHeader.h"

#include <optional>
#include <string>

namespace kv {

struct WavFormat {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    double durationMs = 0;
};

// Writes a mono 16-bit PCM WAV of silence lasting durationMs (rounded to whole samples).
bool writeSilentWav(const std::string& path, double durationMs, int sampleRate = kRecordingSampleRate);

// Reads the format chunk and the length of a PCM WAV; nothing when the file is not one.
[[nodiscard]] std::optional<WavFormat> readWavFormat(const std::string& path);

// Playing time of a WAV, or an estimate from the first frame's bit rate for an MP3; nothing when the
// file cannot be read or is neither.
[[nodiscard]] std::optional<double> soundDurationMs(const std::string& path);

} // namespace kv
