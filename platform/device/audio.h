#pragma once
// Sound: recording into a WAV file, playback with pause, resume and stop, microphone permission.

#include <functional>
#include <string>

namespace kv {

enum class Permission { Granted, Denied, Undetermined };

class Audio {
public:
    virtual ~Audio() = default;

    [[nodiscard]] virtual Permission microphonePermission() const = 0;
    virtual void requestMicrophone(std::function<void(bool granted)> done) = 0;

    virtual bool startRecording(const std::string& path) = 0; // mono 16-bit WAV
    virtual void stopRecording() = 0;
    [[nodiscard]] virtual bool isRecording() const = 0;

    // Plays a file; onEnd runs when it has played to the end (not after stop()).
    virtual bool play(const std::string& path, std::function<void()> onEnd = {}) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual std::string playing() const = 0; // file name, "" when nothing plays
    [[nodiscard]] virtual bool isPaused() const = 0;
};

} // namespace kv
