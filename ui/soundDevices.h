#pragma once
// Before a screen records or plays a voice: whether the machine has the device for it. Where it is
// missing, the person is told so in a short notice, and the screen stays as it was (a missing
// microphone is no refused permission to ask for again; a playback without an output would show
// "playing" in silence).

namespace kv {

inline constexpr const char* kNoMicrophone = "Mikrofon bulunamadı.";
inline constexpr const char* kNoSoundOutput = "Ses çıkışı bulunamadı.";

// True when there is a microphone; otherwise shows kNoMicrophone and answers false.
bool microphoneAvailable();
// True when there is a sound output; otherwise shows kNoSoundOutput and answers false.
bool soundOutputAvailable();

} // namespace kv
