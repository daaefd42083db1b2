/*
 * Stands in for a sound device by keeping times on the scheduler's clock. play arms a timer for
 * the file's length, pause cancels it and keeps the remainder, resume arms it again, and finished
 * clears the state and gives the end notice. The scheduler must outlive this object.
 */
#include "platform/headless/simulatedAudio.h"

#include "platform/headless/soundFile.h"
#include "platform/platform.h"

#include <algorithm>
#include <filesystem>

namespace kv {

SimulatedAudio::SimulatedAudio(Scheduler& scheduler) : m_scheduler(scheduler) {}

SimulatedAudio::~SimulatedAudio()
{
    stopRecording();
    // The timer's callback holds this, so it must not fire after destruction.
    m_endTimer.cancel();
}

void SimulatedAudio::requestMicrophone(const PermissionTexts& texts, std::function<void(bool granted)> done)
{
    // A person asked for the first time says yes, as the default of the simulated device.
    if (m_permission == Permission::Undetermined)
        m_permission = Permission::Granted;
    const bool granted = m_permission == Permission::Granted;
    if (!granted)
        if (Platform* p = installedPlatform(); p && p->natives)
            p->natives->showAlert(texts.rationaleTitle, texts.rationaleText, {"Tamam"});
    // The answer is posted, so done does not run inside this call; granted is fixed now.
    if (done)
        m_scheduler.post([done = std::move(done), granted] { done(granted); });
}

bool SimulatedAudio::startRecording(const std::string& path)
{
    if (m_permission != Permission::Granted)
        return false;
    stopRecording();
    // An empty but valid file right away: it proves the path is writable and is never half a header.
    if (!writeSilentWav(path, 0))
        return false;
    m_recording = true;
    m_recordPath = path;
    m_recordStartedAt = m_scheduler.now();
    return true;
}

void SimulatedAudio::stopRecording()
{
    if (!m_recording)
        return;
    m_recording = false;
    // Replaces the empty file: recording from 1000 to 3500 ms gives 2500 ms of silence.
    writeSilentWav(m_recordPath, m_scheduler.now() - m_recordStartedAt);
}

bool SimulatedAudio::play(const std::string& path, std::function<void()> onEnd)
{
    const auto duration = soundDurationMs(path);
    // Checked before stop, so an unreadable file leaves the current sound playing.
    if (!duration)
        return false;
    stop();
    m_playingName = std::filesystem::path(path).filename().string();
    m_onEnd = std::move(onEnd);
    m_paused = false;
    m_remainingMs = *duration;
    armEnd();
    return true;
}

void SimulatedAudio::armEnd()
{
    m_stretchStartedAt = m_scheduler.now();
    m_endTimer = m_scheduler.after(m_remainingMs, [this] { finished(); });
}

void SimulatedAudio::finished()
{
    // The state is cleared before the call because onEnd may start the next sound.
    auto onEnd = std::move(m_onEnd);
    m_onEnd = {};
    m_playingName.clear();
    m_paused = false;
    if (onEnd)
        onEnd();
}

void SimulatedAudio::pause()
{
    if (m_playingName.empty() || m_paused)
        return;
    m_endTimer.cancel();
    // Pausing a 3000 ms sound after 1200 ms leaves 1800.
    m_remainingMs = std::max(0.0, m_remainingMs - (m_scheduler.now() - m_stretchStartedAt));
    m_paused = true;
}

void SimulatedAudio::resume()
{
    if (m_playingName.empty() || !m_paused)
        return;
    m_paused = false;
    armEnd();
}

void SimulatedAudio::stop()
{
    m_endTimer.cancel();
    m_endTimer = {};
    // The notice is dropped, not called: a stopped or replaced sound reports no end.
    m_onEnd = {};
    m_playingName.clear();
    m_paused = false;
}

} // namespace kv
