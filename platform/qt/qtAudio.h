#pragma once
// Recording into WAV with QMediaRecorder (mono where the device allows) and playback with QMediaPlayer.
// The desktop has no microphone permission prompt: access counts as granted. A machine that cannot
// record says so on the console and startRecording answers false.

#include "platform/device/audio.h"

#include <memory>
#include <string>

class QMediaCaptureSession;
class QMediaRecorder;
class QAudioInput;
class QMediaPlayer;
class QAudioOutput;

namespace kv {

class Scheduler;

class QtAudio : public Audio {
public:
    // wake: called just before a callback is posted (see QtHttp::setWake).
    QtAudio(Scheduler& scheduler, std::function<void()> wake);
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
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QAudioInput> m_input;
    std::unique_ptr<QMediaRecorder> m_recorder;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    std::string m_playing;
    bool m_paused = false;
    std::function<void()> m_onEnd;
};

} // namespace kv
