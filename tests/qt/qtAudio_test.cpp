// The desktop's sound device as the voice dialog meets it: a machine without a microphone answers with
// the permission path; one with a microphone records the voice format.
#include "platform/core/scheduler.h"
#include "platform/device/wavHeader.h"
#include "platform/native/natives.h"
#include "platform/qt/mediaLoader.h"
#include "platform/qt/qtAudio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace kv {
namespace {

// The skip condition is the exact opposite of the one in the next test, so on a given machine one
// of the two runs. A null device counts as having no microphone.
TEST(QtAudio, WithoutAMicrophoneARequestShowsTheRationaleAndNothingRecords)
{
    Scheduler scheduler;
    Natives natives;
    auto media = std::make_shared<MediaLoader>();
    QtAudio audio(scheduler, natives, media, {});
    if (MediaDevice* device = media->device(); device && device->hasMicrophone())
        GTEST_SKIP() << "this machine has a microphone";

    EXPECT_EQ(audio.microphonePermission(), Permission::Denied);
    PermissionTexts texts;
    texts.rationaleTitle = "Mikrofon Erişim İzni";
    texts.rationaleText = "Sesli cevap için mikrofona erişim izni gerekiyor.";
    std::optional<bool> granted;
    audio.requestMicrophone(texts, [&](bool g) { granted = g; });
    scheduler.runPosted();
    // An empty optional does not equal false, so this also fails when the callback never ran.
    // Checking after runPosted lets the answer arrive either at once or as a posted call.
    EXPECT_EQ(granted, false);
    const auto alerts = natives.openAlerts();
    // Stops the test before alerts[0] is read from an empty list.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Mikrofon Erişim İzni");

    QTemporaryDir dir;
    const std::string path = dir.filePath("cevapSesi.wav").toStdString();
    EXPECT_FALSE(audio.startRecording(path));
    EXPECT_FALSE(audio.isRecording());
}

TEST(QtAudio, AMicrophoneRecordsSixteenKilohertzMonoPcm)
{
    Scheduler scheduler;
    Natives natives;
    auto media = std::make_shared<MediaLoader>();
    QtAudio audio(scheduler, natives, media, {});
    MediaDevice* device = media->device();
    if (!device || !device->hasMicrophone())
        GTEST_SKIP() << "no microphone on this machine";

    QTemporaryDir dir;
    const QString path = dir.filePath("cevapSesi.wav");
    ASSERT_TRUE(audio.startRecording(path.toStdString()));
    QElapsedTimer timer;
    timer.start();
    // Handles Qt events for about half a second instead of sleeping, so that work the recording
    // does through the event loop is not held up.
    while (timer.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Has to come before the file is read, because the size field checked at offset 40 is only
    // final once recording has stopped.
    audio.stopRecording();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(44);
    ASSERT_EQ(header.size(), 44);
    // Reads four bytes, lowest first. The step through quint8 matters where char is signed: 0x80
    // would otherwise extend into the upper bits. For 16000 the bytes are 80 3E 00 00, giving 0x80
    // | 0x3E << 8.
    const auto u32 = [&](int at) {
        return static_cast<quint32>(static_cast<quint8>(header[at])) |
               static_cast<quint32>(static_cast<quint8>(header[at + 1])) << 8 |
               static_cast<quint32>(static_cast<quint8>(header[at + 2])) << 16 |
               static_cast<quint32>(static_cast<quint8>(header[at + 3])) << 24;
    };
    EXPECT_EQ(header.left(4), "RIFF");
    EXPECT_EQ(u32(24), 16000u);                                 // sample rate
    EXPECT_EQ(static_cast<quint8>(header[22]), 1);              // mono
    EXPECT_EQ(static_cast<quint8>(header[34]), 16);             // bits per sample
    EXPECT_EQ(u32(40), static_cast<quint32>(file.size() - 44)); // the data size was completed at the stop
}

} // namespace
} // namespace kv

namespace kv {
namespace {

// Runs the Qt events and the scheduler's posted calls (where the end notice arrives) until done.
bool waitFor(Scheduler& scheduler, const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    // Qt events run before the posted calls, so a notice posted while handling an event is
    // delivered in the same round.
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        scheduler.runPosted();
    }
    // Asks once more, so a condition met in the last round before the time-out still counts; false
    // means the time ran out.
    return done();
}

// The answer page's player relies on the end notice to leave its playing state.
TEST(QtAudio, PlaybackEndsWithItsNoticeAlsoForAFileThatIsNoSound)
{
    Scheduler scheduler;
    Natives natives;
    auto media = std::make_shared<MediaLoader>();
    QtAudio audio(scheduler, natives, media, {});
    if (!media->device())
        GTEST_SKIP() << "no media module";
    QTemporaryDir dir;
    // Both files go through the same QtAudio, so the second round also shows that it can play
    // again after a finished sound.
    for (const bool isSound : {true, false}) {
        const QString path = dir.filePath(isSound ? "kisa.wav" : "bozuk.wav");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (isSound) {
            // 16000 / 5 = 3200 samples of 2 bytes each, 6400 bytes. The header and the body must
            // use the same count.
            const std::uint32_t bytes = 16000 / 5 * 2; // 0.2 s of silence
            file.write(QByteArray::fromStdString(pcmWavHeader(16000, 1, 16, bytes)));
            file.write(QByteArray(static_cast<int>(bytes), '\0'));
        } else {
            file.write("bu bir ses kaydı değil");
        }
        // Flushes the data to disk before play opens the file by its path.
        file.close();
        bool ended = false;
        // play accepts the text file too; the end notice is what reports that it is over.
        ASSERT_TRUE(audio.play(path.toStdString(), [&] { ended = true; }));
        EXPECT_TRUE(waitFor(scheduler, [&] { return ended; })) << path.toStdString();
        EXPECT_EQ(audio.playing(), "");
    }
}

} // namespace
} // namespace kv
