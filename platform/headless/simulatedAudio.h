#pragma once
// Sound on virtual time. Recording writes a silent mono 16-bit WAV as long as the virtual time that
// passed while recording; playback ends (with its end notice) once the file's playing time has passed,
// pauses included. The microphone permission is whatever the driver last set (granted by default); a
// request while it is denied shows the rationale as an alert and answers no. The machine has a
// microphone and a sound output unless the driver says otherwise.

#include "platform/core/scheduler.h"
#include "platform/device/audio.h"

#include <functional>
#include <string>

namespace kv {

class SimulatedAudio : public Audio {
public:
    explicit SimulatedAudio(Scheduler& scheduler);
    ~SimulatedAudio() override;

    [[nodiscard]] bool hasMicrophone() const override { return m_microphone; }
    [[nodiscard]] bool hasSoundOutput() const override { return m_soundOutput; }
    void setDevices(bool microphone, bool soundOutput)
    {
        m_microphone = microphone;
        m_soundOutput = soundOutput;
    }
    [[nodiscard]] Permission microphonePermission() const override { return m_permission; }
    void requestMicrophone(const PermissionTexts& texts, std::function<void(bool granted)> done) override;
    void setMicrophonePermission(Permission p) { m_permission = p; }

    bool startRecording(const std::string& path) override;
    void stopRecording() override;
    [[nodiscard]] bool isRecording() const override { return m_recording; }

    bool play(const std::string& path, std::function<void()> onEnd = {}) override;
    void pause() override;
    void resume() override;
    void stop() override;
    [[nodiscard]] std::string playing() const override { return m_playingName; }
    [[nodiscard]] bool isPaused() const override { return m_paused; }

private:
    void armEnd();
    void finished();
    Scheduler& m_scheduler;
    Permission m_permission = Permission::Granted;
    bool m_microphone = true;
    bool m_soundOutput = true;

    bool m_recording = false;
    std::string m_recordPath;
    double m_recordStartedAt = 0;

    std::string m_playingName;
    std::function<void()> m_onEnd;
    TimerHandle m_endTimer;
    bool m_paused = false;
    double m_remainingMs = 0; // playing time left when the current stretch began
    double m_stretchStartedAt = 0;
};

} // namespace kv
