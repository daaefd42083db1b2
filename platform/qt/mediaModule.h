#pragma once
// The kv_media module: everything that needs Qt Multimedia (recording, playback, the camera), built as
// a module of its own and loaded with QLibrary on first use. Linking Qt Multimedia into the executable
// brings the sound server client and a dozen codec libraries into every start, although sound and
// camera are first used long after the first screen.
//
// The module does only the Qt Multimedia calls; scheduling, posting and the app-facing state stay in
// QtAudio and QtCamera. Reasons for a failure go to the log callback given at creation.

#include <functional>
#include <string>

class QImage;

namespace kv {

class MediaDevice {
public:
    using Log = std::function<void(const std::string& line)>;
    virtual ~MediaDevice() = default;

    [[nodiscard]] virtual bool hasMicrophone() const = 0;
    [[nodiscard]] virtual bool hasSoundOutput() const = 0;
    // 16 kHz mono 16-bit WAV into path; false (and a log line) when the machine cannot record.
    virtual bool startRecording(const std::string& path) = 0;
    virtual void stopRecording() = 0;
    [[nodiscard]] virtual bool isRecording() const = 0;

    // onEndOfMedia: called on the event thread when the file has played to its end.
    virtual void play(const std::string& path, std::function<void()> onEndOfMedia) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;

    [[nodiscard]] virtual bool hasCamera() const = 0;
    // Takes one picture with the default camera; done gets it, or nullptr when the capture failed.
    virtual void capturePicture(std::function<void(const QImage* picture)> done) = 0;
};

} // namespace kv

extern "C" {
using KvCreateMediaDevice = kv::MediaDevice* (*)(const kv::MediaDevice::Log* log);
}

#define KV_MEDIA_FACTORY "kv_createMediaDevice"
