#include "platform/qt/qtAudio.h"

#include "platform/core/console.h"
#include "platform/core/errors.h"
#include "platform/core/scheduler.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QMediaRecorder>
#include <QUrl>

namespace kv {

QtAudio::QtAudio(Scheduler& scheduler, std::function<void()> wake) : m_scheduler(scheduler), m_wake(std::move(wake)) {}

void QtAudio::post(std::function<void()> fn, const char* where)
{
    if (m_wake)
        m_wake();
    m_scheduler.post([fn = std::move(fn), where] { guarded(where, fn); });
}

QtAudio::~QtAudio() = default;

void QtAudio::requestMicrophone(std::function<void(bool granted)> done)
{
    if (done)
        post([done = std::move(done)] { done(true); }, "microphone");
}

bool QtAudio::startRecording(const std::string& path)
{
    stopRecording();
    if (QMediaDevices::audioInputs().isEmpty()) {
        consoleLine("recording unavailable: no microphone");
        return false;
    }
    QMediaFormat format(QMediaFormat::Wave);
    format.setAudioCodec(QMediaFormat::AudioCodec::Wave);
    if (!format.isSupported(QMediaFormat::Encode)) {
        consoleLine("recording unavailable: WAV encoding not supported here");
        return false;
    }
    m_session = std::make_unique<QMediaCaptureSession>();
    m_input = std::make_unique<QAudioInput>(QMediaDevices::defaultAudioInput());
    m_recorder = std::make_unique<QMediaRecorder>();
    m_session->setAudioInput(m_input.get());
    m_session->setRecorder(m_recorder.get());
    m_recorder->setMediaFormat(format);
    m_recorder->setAudioChannelCount(1);
    m_recorder->setAudioSampleRate(44100);
    m_recorder->setQuality(QMediaRecorder::HighQuality);
    m_recorder->setOutputLocation(QUrl::fromLocalFile(QString::fromStdString(path)));
    QObject::connect(m_recorder.get(), &QMediaRecorder::errorOccurred, m_recorder.get(),
                     [](QMediaRecorder::Error, const QString& text) { consoleLine("recording failed: " + text.toStdString()); });
    m_recorder->record();
    if (m_recorder->error() != QMediaRecorder::NoError) {
        m_recorder.reset();
        m_session.reset();
        m_input.reset();
        return false;
    }
    return true;
}

void QtAudio::stopRecording()
{
    if (m_recorder)
        m_recorder->stop();
}

bool QtAudio::isRecording() const
{
    return m_recorder && m_recorder->recorderState() == QMediaRecorder::RecordingState;
}

bool QtAudio::play(const std::string& path, std::function<void()> onEnd)
{
    stop();
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        consoleLine("cannot play " + QFileInfo(QString::fromStdString(path)).fileName().toStdString() + ": no such file");
        return false;
    }
    if (!m_player) {
        m_output = std::make_unique<QAudioOutput>();
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(m_output.get());
        QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, m_player.get(), [this](QMediaPlayer::MediaStatus s) {
            if (s != QMediaPlayer::EndOfMedia || m_playing.empty())
                return;
            m_playing.clear();
            m_paused = false;
            auto done = std::move(m_onEnd);
            m_onEnd = nullptr;
            if (done)
                post(std::move(done), "sound end");
        });
        QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, m_player.get(),
                         [](QMediaPlayer::Error, const QString& text) { consoleLine("playback failed: " + text.toStdString()); });
    }
    m_onEnd = std::move(onEnd);
    m_playing = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    m_paused = false;
    m_player->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    m_player->play();
    return true;
}

void QtAudio::pause()
{
    if (m_player && !m_playing.empty()) {
        m_player->pause();
        m_paused = true;
    }
}

void QtAudio::resume()
{
    if (m_player && !m_playing.empty()) {
        m_player->play();
        m_paused = false;
    }
}

void QtAudio::stop()
{
    m_onEnd = nullptr;
    m_playing.clear();
    m_paused = false;
    if (m_player)
        m_player->stop();
}

} // namespace kv
