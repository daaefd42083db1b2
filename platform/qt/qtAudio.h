#pragma once
// Recording into WAV (mono where the device allows) and playback, through the kv_media module, which is
// loaded on the first recording or playback so the start never pays for Qt Multimedia.
// The desktop has no microphone permission prompt: access counts as granted. A machine that cannot
// record (or has no media module) says so on the console and startRecording answers false.

#include "platform/device/audio.h"

#include <memory>
#include <string>

namespace kv {

class Scheduler;
class MediaLoader;

class QtAudio : public Audio {
public:
    // wake: called just before a callback is posted (see QtHttp::setWake).
    QtAudio(Scheduler& scheduler, std::shared_ptr<MediaLoader> media, std::function<void()> wake);
    ~QtAudio() override;

    [[nodiscard]] Permission microphonePermission() const override { return Permission::Granted; }
    void requestMicrophone(std::function<void(bool granted)> done) override;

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
