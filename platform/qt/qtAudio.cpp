/*
 * Recording and playback for the app, passed on to the one MediaDevice that the shared MediaLoader
 * keeps. Two flags note that a device was obtained for recording or for playing; the stop, pause
 * and state calls test them first, so they neither load the module nor meet a null device.
 * Callers' callbacks go back through the scheduler, under the guard.
 */
#include "platform/qt/qtAudio.h"

#include "platform/core/console.h"
#include "platform/core/errors.h"
#include "platform/core/scheduler.h"
#include "platform/native/natives.h"
#include "platform/qt/mediaLoader.h"

#include <QFileInfo>

namespace kv {

QtAudio::QtAudio(Scheduler& scheduler, Natives& natives, std::shared_ptr<MediaLoader> media, std::function<void()> wake)
    : m_scheduler(scheduler), m_natives(natives), m_wake(std::move(wake)), m_media(std::move(media))
{
}

void QtAudio::post(std::function<void()> fn, const char* where)
{
    // Wake comes before the post.
    if (m_wake)
        m_wake();
    m_scheduler.post([fn = std::move(fn), where] { guarded(where, fn); });
}

QtAudio::~QtAudio() = default;

bool QtAudio::hasMicrophone() const
{
    MediaDevice* device = m_media->device();
    return device && device->hasMicrophone();
}

bool QtAudio::hasSoundOutput() const
{
    MediaDevice* device = m_media->device();
    return device && device->hasSoundOutput();
}

Permission QtAudio::microphonePermission() const
{
    // Nothing is asked of the system: a missing module and a missing microphone both read as
    // Denied.
    MediaDevice* device = m_media->device();
    return device && device->hasMicrophone() ? Permission::Granted : Permission::Denied;
}

void QtAudio::requestMicrophone(const PermissionTexts& texts, std::function<void(bool granted)> done)
{
    const bool granted = microphonePermission() == Permission::Granted;
    if (!granted)
        m_natives.showAlert(texts.rationaleTitle, texts.rationaleText, {"Tamam"});
    if (done)
        post([done = std::move(done), granted] { done(granted); }, "microphone");
}

bool QtAudio::startRecording(const std::string& path)
{
    MediaDevice* device = m_media->device();
    if (!device)
        return false;
    // Set even if the start below fails: it vouches for a non-null device, not for a running
    // recording.
    m_usedRecorder = true;
    return device->startRecording(path);
}

void QtAudio::stopRecording()
{
    if (m_usedRecorder)
        m_media->device()->stopRecording();
}

bool QtAudio::isRecording() const
{
    return m_usedRecorder && m_media->device()->isRecording();
}

bool QtAudio::play(const std::string& path, std::function<void()> onEnd)
{
    // The old sound ends and its onEnd is dropped even when the new file turns out missing.
    stop();
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        consoleLine("cannot play " + QFileInfo(QString::fromStdString(path)).fileName().toStdString() +
                    ": no such file");
        return false;
    }
    MediaDevice* device = m_media->device();
    if (!device)
        return false;
    m_usedPlayer = true;
    m_onEnd = std::move(onEnd);
    // A non-empty name marks a sound as current: "/tmp/a.wav" gives "a.wav".
    m_playing = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    m_paused = false;
    device->play(path, [this] {
        // An end reported after stop() finds the name empty and is ignored.
        if (m_playing.empty())
            return;
        m_playing.clear();
        m_paused = false;
        // Emptied before posting, so onEnd runs at most once and may itself call play().
        auto done = std::move(m_onEnd);
        m_onEnd = nullptr;
        if (done)
            post(std::move(done), "sound end");
    });
    return true;
}

void QtAudio::pause()
{
    if (m_usedPlayer && !m_playing.empty()) {
        m_media->device()->pause();
        m_paused = true;
    }
}

void QtAudio::resume()
{
    if (m_usedPlayer && !m_playing.empty()) {
        m_media->device()->resume();
        m_paused = false;
    }
}

void QtAudio::stop()
{
    // State is cleared before the device stops, so an end signalled during the stop calls nobody.
    m_onEnd = nullptr;
    m_playing.clear();
    m_paused = false;
    if (m_usedPlayer)
        m_media->device()->stop();
}

} // namespace kv
