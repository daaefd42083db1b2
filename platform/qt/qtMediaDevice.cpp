// The kv_media module's device: Qt Multimedia recording (16 kHz mono 16-bit WAV), playback
// and single-picture camera capture. Built into libkv_media only.
#include "platform/qt/mediaModule.h"

#include "platform/device/wavHeader.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSource>
#include <QCamera>
#include <QCameraDevice>
#include <QFile>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Three independent parts share only the log. A recording exists exactly while m_source is set;
// the player is built on the first play() and then reused; the camera objects are built anew for
// each picture. Results of playback and capture arrive through Qt signals, so they need a running
// event loop.
class QtMediaDevice : public kv::MediaDevice {
public:
    explicit QtMediaDevice(Log log) : m_log(std::move(log)) {}

    [[nodiscard]] bool hasMicrophone() const override { return !QMediaDevices::audioInputs().isEmpty(); }
    [[nodiscard]] bool hasSoundOutput() const override { return !QMediaDevices::audioOutputs().isEmpty(); }

    // The microphone straight into a WAV file of our own: the header is written first with no length
    // and completed at the stop, so the format is exactly the voice format whatever encoders the
    // machine has.
    bool startRecording(const std::string& path) override
    {
        // A recording still running is completed first, so its file gets its final header even if
        // the new start fails below.
        stopRecording();
        if (!hasMicrophone()) {
            m_log("recording unavailable: no microphone");
            return false;
        }
        const QAudioDevice input = QMediaDevices::defaultAudioInput();
        QAudioFormat format;
        format.setSampleRate(kv::kRecordingSampleRate);
        format.setChannelCount(kv::kRecordingChannels);
        format.setSampleFormat(QAudioFormat::Int16);
        // The samples go into the file unconverted, so the device itself must deliver the format
        // that the header declares.
        if (!input.isFormatSupported(format)) {
            m_log("recording unavailable: the microphone cannot record 16 kHz mono 16-bit");
            return false;
        }
        // Opening truncates the file, so it comes after the microphone checks: when those fail, an
        // existing file at this path is untouched.
        m_file = std::make_unique<QFile>(QString::fromStdString(path));
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_log("recording unavailable: cannot write " + m_file->fileName().toStdString());
            m_file.reset();
            return false;
        }
        const std::string header =
            kv::pcmWavHeader(kv::kRecordingSampleRate, kv::kRecordingChannels, kv::kRecordingBits, 0);
        m_file->write(header.data(), static_cast<qint64>(header.size()));
        m_source = std::make_unique<QAudioSource>(input, format);
        // The source writes into m_file from here on, so the file has to outlive it; both the
        // failure path and stopRecording() drop the source first.
        m_source->start(m_file.get());
        if (m_source->error() != QAudio::NoError) {
            m_log("recording failed to start");
            m_source.reset();
            m_file.reset();
            return false;
        }
        return true;
    }

    // Does nothing when no recording runs, which lets startRecording() call it unconditionally.
    void stopRecording() override
    {
        if (!m_source)
            return;
        // The source must be gone before the size is read, or samples could still arrive after the
        // length is fixed.
        m_source->stop();
        m_source.reset();
        const qint64 size = m_file->size();
        // 44 is the length of the header written at the start. One second is 16000 samples of 2
        // bytes, so a file of 32044 bytes holds 32000 bytes of sound; a file shorter than the
        // header counts as 0.
        const auto dataBytes = static_cast<std::uint32_t>(std::max<qint64>(0, size - 44));
        const std::string header =
            kv::pcmWavHeader(kv::kRecordingSampleRate, kv::kRecordingChannels, kv::kRecordingBits, dataBytes);
        // The final header has the same length as the first one and overwrites it in place,
        // leaving the samples where they are.
        m_file->seek(0);
        m_file->write(header.data(), static_cast<qint64>(header.size()));
        m_file->close();
        m_file.reset();
    }

    [[nodiscard]] bool isRecording() const override { return m_source != nullptr; }

    void play(const std::string& path, std::function<void()> onEndOfMedia) override
    {
        if (!m_player) {
            m_output = std::make_unique<QAudioOutput>();
            m_player = std::make_unique<QMediaPlayer>();
            m_player->setAudioOutput(m_output.get());
            // A file that turns out not to be playable ends the playback as its end would, so no player
            // keeps showing a playing state for a sound that never comes.
            QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, m_player.get(),
                             [this](QMediaPlayer::MediaStatus s) {
                                 if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia)
                                     endPlayback();
                             });
            // One bad file can raise both this signal and InvalidMedia; endPlayback() lets only
            // the first of them reach the callback.
            QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, m_player.get(),
                             [this](QMediaPlayer::Error, const QString& text) {
                                 m_log("playback failed: " + text.toStdString());
                                 endPlayback();
                             });
        }
        // Stored before setSource(), so a failure reported while the source is being set already
        // finds the callback. A callback left from an earlier play() is replaced without being
        // called.
        m_onEnd = std::move(onEndOfMedia);
        m_player->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
        m_player->play();
    }

    // The callback is taken out of m_onEnd before it runs, so it is called at most once, and it
    // may itself call play() without its new callback being cleared afterwards.
    void endPlayback()
    {
        if (auto end = std::exchange(m_onEnd, nullptr))
            end();
    }

    // m_onEnd is kept, so a playback that is paused and resumed still reports its end.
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
        // A requested stop is not an end of media: the callback is dropped first, so nothing the
        // player signals while stopping can call it.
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
        // Both handlers below share this one slot, and whichever comes first empties it, so done
        // runs at most once even if a picture and an error both arrive.
        auto shared = std::make_shared<std::function<void(const QImage*)>>(std::move(done));
        auto* ic = m_imageCapture.get();
        // A camera needs time after its start before it can take a picture, so the capture waits
        // for the ready signal.
        QObject::connect(ic, &QImageCapture::readyForCaptureChanged, ic, [ic](bool ready) {
            if (ready)
                ic->capture();
        });
        // The pointer refers to the signal's own argument and is valid only during the call; done
        // must copy the image to keep it.
        QObject::connect(ic, &QImageCapture::imageCaptured, ic, [this, shared](int, const QImage& image) {
            m_camera->stop();
            if (auto fn = std::exchange(*shared, nullptr))
                fn(&image);
        });
        // A failed capture is answered too, with a null image, so the caller is not left waiting.
        QObject::connect(ic, &QImageCapture::errorOccurred, ic,
                         [this, shared](int, QImageCapture::Error, const QString& text) {
                             m_log("camera capture failed: " + text.toStdString());
                             m_camera->stop();
                             if (auto fn = std::exchange(*shared, nullptr))
                                 fn(nullptr);
                         });
        // Started last, when the handlers are connected, so the first ready signal cannot be
        // missed.
        m_camera->start();
    }

private:
    Log m_log;
    // Declared before m_source, so it is destroyed after it and the source never writes to a dead
    // file.
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<QAudioSource> m_source;
    // Declared before m_player, which uses it and is therefore destroyed first.
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    std::function<void()> m_onEnd;
    std::unique_ptr<QMediaCaptureSession> m_cameraSession;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QImageCapture> m_imageCapture;
};

} // namespace

// C linkage and default visibility keep the symbol findable under its plain name in the built
// library. The caller owns the returned device. The log function is copied, and a null pointer
// gives a log that discards its messages, so the methods can call it without a check.
extern "C" __attribute__((visibility("default"))) kv::MediaDevice* kv_createMediaDevice(const kv::MediaDevice::Log* log)
{
    return new QtMediaDevice(log ? *log : kv::MediaDevice::Log([](const std::string&) {}));
}
