#pragma once
// Recording into 16 kHz mono 16-bit WAV and playback, through the kv_media module, which is loaded on
// the first recording, playback or permission check, so the start never pays for Qt Multimedia.
// The desktop has no permission prompt of its own: a machine with a microphone counts as granted, one
// without (or without the media module) as denied, and a request there shows the rationale in an alert,
// so the voice dialog takes its permission path instead of recording nothing.

#include "platform/device/audio.h"

#include <memory>
#include <string>

namespace kv {

class Scheduler;
class MediaLoader;
class Natives;

class QtAudio : public Audio {
public:
    // wake: called just before a callback is posted (see QtHttp::setWake).
    QtAudio(Scheduler& scheduler, Natives& natives, std::shared_ptr<MediaLoader> media, std::function<void()> wake);
    ~QtAudio() override;

    [[nodiscard]] bool hasMicrophone() const override;
    [[nodiscard]] bool hasSoundOutput() const override;
    [[nodiscard]] Permission microphonePermission() const override;
    void requestMicrophone(const PermissionTexts& texts, std::function<void(bool granted)> done) override;

    bool startRecording(const std::string& path) override;
    void stopRecording() override;
    [[nodiscard]] bool isRecording() const override;

    bool play(const std::string& path, std::function<void()> onEnd = {}) override;
    void pause() override;
    void resume() override;
    void stop() override;
    [[nodiscard]] std::string playing() const override { return m_playing; }
    [[nodiscard]] bool isPaused() const override { return m_paused; }

private:
    void post(std::function<void()> fn, const char* where);
    Scheduler& m_scheduler;
    Natives& m_natives;
    std::function<void()> m_wake;
    std::shared_ptr<MediaLoader> m_media;
    // Nothing to stop or ask before the first recording or playback: the module stays unloaded.
    bool m_usedRecorder = false;
    bool m_usedPlayer = false;
    std::string m_playing;
    bool m_paused = false;
    std::function<void()> m_onEnd;
};

} // namespace kv
