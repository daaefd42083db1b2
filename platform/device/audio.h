#pragma once
// Sound: recording into a WAV file, playback with pause, resume and stop, microphone permission.

#include <functional>
#include <string>

namespace kv {

enum class Permission { Granted, Denied, Undetermined };

// What the platform's permission request shows: the rationale before asking again, and the way to the
// settings when the person has said no.
struct PermissionTexts {
    std::string urgency = "Critical";
    std::string rationaleTitle, rationaleText;
    std::string settingsTitle, settingsText;
};

class Audio {
public:
    virtual ~Audio() = default;

    // Whether the machine has a microphone at all. Without one there is nothing to ask permission for:
    // a missing device is not a refused permission, and says so.
    [[nodiscard]] virtual bool hasMicrophone() const = 0;
    // Whether there is an output to hear a sound on; without one a playback would run in silence.
    [[nodiscard]] virtual bool hasSoundOutput() const = 0;
    [[nodiscard]] virtual Permission microphonePermission() const = 0;
    // Asks for access; done gets the outcome later, on the event thread. Where access is denied (or there
    // is no microphone at all) the platform shows the rationale and done gets false.
    virtual void requestMicrophone(const PermissionTexts& texts, std::function<void(bool granted)> done) = 0;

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
