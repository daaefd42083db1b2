// The kv_media module's device: Qt Multimedia recording (WAV, mono where the device allows), playback
// and single-picture camera capture. Built into libkv_media only.
#include "platform/qt/mediaModule.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QAudioOutput>
#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QMediaRecorder>
#include <QUrl>

#include <memory>

namespace {

class QtMediaDevice : public kv::MediaDevice {
public:
    explicit QtMediaDevice(Log log) : m_log(std::move(log)) {}

    bool startRecording(const std::string& path) override
    {
        stopRecording();
        if (QMediaDevices::audioInputs().isEmpty()) {
            m_log("recording unavailable: no microphone");
            return false;
        }
        QMediaFormat format(QMediaFormat::Wave);
        format.setAudioCodec(QMediaFormat::AudioCodec::Wave);
        if (!format.isSupported(QMediaFormat::Encode)) {
            m_log("recording unavailable: WAV encoding not supported here");
            return false;
        }
        m_recordSession = std::make_unique<QMediaCaptureSession>();
        m_input = std::make_unique<QAudioInput>(QMediaDevices::defaultAudioInput());
        m_recorder = std::make_unique<QMediaRecorder>();
        m_recordSession->setAudioInput(m_input.get());
        m_recordSession->setRecorder(m_recorder.get());
        m_recorder->setMediaFormat(format);
        m_recorder->setAudioChannelCount(1);
        m_recorder->setAudioSampleRate(44100);
        m_recorder->setQuality(QMediaRecorder::HighQuality);
        m_recorder->setOutputLocation(QUrl::fromLocalFile(QString::fromStdString(path)));
        QObject::connect(m_recorder.get(), &QMediaRecorder::errorOccurred, m_recorder.get(),
                         [this](QMediaRecorder::Error, const QString& text) { m_log("recording failed: " + text.toStdString()); });
        m_recorder->record();
        if (m_recorder->error() != QMediaRecorder::NoError) {
            m_recorder.reset();
            m_recordSession.reset();
            m_input.reset();
            return false;
        }
        return true;
    }

    void stopRecording() override
    {
        if (m_recorder)
            m_recorder->stop();
    }

    [[nodiscard]] bool isRecording() const override
    {
        return m_recorder && m_recorder->recorderState() == QMediaRecorder::RecordingState;
    }

    void play(const std::string& path, std::function<void()> onEndOfMedia) override
    {
        if (!m_player) {
            m_output = std::make_unique<QAudioOutput>();
            m_player = std::make_unique<QMediaPlayer>();
            m_player->setAudioOutput(m_output.get());
            QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, m_player.get(), [this](QMediaPlayer::MediaStatus s) {
                if (s == QMediaPlayer::EndOfMedia && m_onEnd)
                    m_onEnd();
            });
            QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, m_player.get(),
                             [this](QMediaPlayer::Error, const QString& text) { m_log("playback failed: " + text.toStdString()); });
        }
        m_onEnd = std::move(onEndOfMedia);
        m_player->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
        m_player->play();
    }

    void pause() override
    {
        if (m_player)
            m_player->pause();
    }

    void resume() override
    {
        if (m_player)
            m_player->play();
    }

    void stop() override
    {
        m_onEnd = nullptr;
        if (m_player)
            m_player->stop();
    }

    [[nodiscard]] bool hasCamera() const override { return !QMediaDevices::videoInputs().isEmpty(); }

    void capturePicture(std::function<void(const QImage*)> done) override
    {
        m_cameraSession = std::make_unique<QMediaCaptureSession>();
        m_camera = std::make_unique<QCamera>(QMediaDevices::defaultVideoInput());
        m_imageCapture = std::make_unique<QImageCapture>();
        m_cameraSession->setCamera(m_camera.get());
        m_cameraSession->setImageCapture(m_imageCapture.get());
        auto shared = std::make_shared<std::function<void(const QImage*)>>(std::move(done));
        auto* ic = m_imageCapture.get();
        QObject::connect(ic, &QImageCapture::readyForCaptureChanged, ic, [ic](bool ready) {
            if (ready)
                ic->capture();
        });
        QObject::connect(ic, &QImageCapture::imageCaptured, ic, [this, shared](int, const QImage& image) {
            m_camera->stop();
            if (auto fn = std::exchange(*shared, nullptr))
                fn(&image);
        });
        QObject::connect(ic, &QImageCapture::errorOccurred, ic, [this, shared](int, QImageCapture::Error, const QString& text) {
            m_log("camera capture failed: " + text.toStdString());
            m_camera->stop();
            if (auto fn = std::exchange(*shared, nullptr))
                fn(nullptr);
        });
        m_camera->start();
    }

private:
    Log m_log;
    std::unique_ptr<QMediaCaptureSession> m_recordSession;
    std::unique_ptr<QAudioInput> m_input;
    std::unique_ptr<QMediaRecorder> m_recorder;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    std::function<void()> m_onEnd;
    std::unique_ptr<QMediaCaptureSession> m_cameraSession;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QImageCapture> m_imageCapture;
};

} // namespace

extern "C" __attribute__((visibility("default"))) kv::MediaDevice* kv_createMediaDevice(const kv::MediaDevice::Log* log)
{
    return new QtMediaDevice(log ? *log : kv::MediaDevice::Log([](const std::string&) {}));
}
