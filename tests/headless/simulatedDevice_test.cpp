// The simulated sound device, checked with sox as an independent reader of WAV files.

#include "demoFixture.h"

#include <cstdio>
#include <memory>

using nlohmann::json;

namespace kv::demo {
namespace {

// Checks the simulated microphone and player through the Audio interface, with driver commands
// moving virtual time and setting the permission. Recordings are written to the temporary folder
// and measured by the external soxi program, which this helper runs, returning its output without
// trailing line ends, or an empty string when nothing could be read. A recording's length comes
// from the virtual time between start and stop, and the playback test relies on it to know when
// the end is due.
std::string soxi(const std::string& flag, const std::string& path)
{
    const std::string command = "soxi " + flag + " '" + path + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return {};
    char buffer[128] = {};
    std::string out;
    while (fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

TEST(SimulatedAudio, RecordingIsAMonoSixteenBitWavOfTheVirtualLength)
{
    // Zero is included because a recording stopped at once must still be a readable WAV file.
    for (double ms : {0.0, 1000.0, 2750.0}) {
        SCOPED_TRACE(ms);
        DemoRun run;
        Audio& audio = *run.platform().audio;
        const std::string path = run.platform().files->path("cevapSesi.wav", BaseDir::Temporary);
        ASSERT_TRUE(audio.startRecording(path));
        EXPECT_EQ(run.ok({{"cmd", "sound"}})["recording"], true);
        run.ok({{"cmd", "advance"}, {"ms", ms}});
        audio.stopRecording();
        EXPECT_EQ(soxi("-c", path), "1");
        EXPECT_EQ(soxi("-b", path), "16");
        // soxi gives the length in seconds, so 2.75 becomes 2750 ms; half a millisecond is allowed
        // for rounding.
        EXPECT_NEAR(std::stod(soxi("-D", path)) * 1000, ms, 0.5);
    }
}

TEST(SimulatedAudio, MicrophonePermissionComesFromTheDriver)
{
    DemoRun run;
    Audio& audio = *run.platform().audio;
    const std::string path = run.platform().files->path("kayit.wav", BaseDir::Temporary);
    EXPECT_EQ(audio.microphonePermission(), Permission::Granted);
    run.ok({{"cmd", "microphone"}, {"granted", false}});
    EXPECT_FALSE(audio.startRecording(path));
    std::optional<bool> answer;
    PermissionTexts texts;
    texts.rationaleTitle = "Mikrofon";
    texts.rationaleText = "Neden";
    audio.requestMicrophone(texts, [&](bool granted) { answer = granted; });
    // Advancing by 0 runs what is already due without moving the clock, and the answer has to be
    // there after it.
    run.ok({{"cmd", "advance"}, {"ms", 0}});
    EXPECT_EQ(answer, false);
    // A denied request shows the rationale, as a phone's settings prompt would.
    const auto alerts = run.platform().natives->openAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Mikrofon");
    EXPECT_EQ(alerts[0].message, "Neden");
    run.ok({{"cmd", "microphone"}, {"granted", true}});
    EXPECT_TRUE(audio.startRecording(path));
}

TEST(SimulatedAudio, PlaybackEndsAfterItsLengthAndPauseMovesTheEnd)
{
    DemoRun run;
    Audio& audio = *run.platform().audio;
    const std::string path = run.platform().files->path("cevapSesi.wav", BaseDir::Temporary);
    ASSERT_TRUE(audio.startRecording(path));
    run.ok({{"cmd", "advance"}, {"ms", 1000}});
    audio.stopRecording();

    double endedAt = -1;
    ASSERT_TRUE(audio.play(path, [&] { endedAt = run.platform().scheduler.now(); }));
    const double started = run.platform().scheduler.now();
    run.ok({{"cmd", "advance"}, {"ms", 400}});
    EXPECT_EQ(run.ok({{"cmd", "sound"}}),
              (json{{"ok", true}, {"recording", false}, {"playing", "cevapSesi.wav"}, {"paused", false}}));
    audio.pause();
    run.ok({{"cmd", "advance"}, {"ms", 5000}});
    EXPECT_LT(endedAt, 0);
    EXPECT_EQ(run.ok({{"cmd", "sound"}})["paused"], true);
    audio.resume();
    // 400 ms were played before the pause, so 590 more make 990, just short of the 1000 ms
    // recorded. The next 20 pass the end.
    run.ok({{"cmd", "advance"}, {"ms", 590}});
    EXPECT_LT(endedAt, 0);
    run.ok({{"cmd", "advance"}, {"ms", 20}});
    // The end moves by exactly the time spent paused: 1000 ms of sound plus 5000 ms of pause.
    EXPECT_NEAR(endedAt - started, 1000 + 5000, 1.0);
    EXPECT_EQ(run.ok({{"cmd", "sound"}})["playing"], nullptr);

    // Stopping is not the end: no end notice.
    endedAt = -1;
    ASSERT_TRUE(audio.play(path, [&] { endedAt = 1; }));
    audio.stop();
    run.ok({{"cmd", "advance"}, {"ms", 2000}});
    EXPECT_LT(endedAt, 0);
    // A file that was never recorded is refused through the return value.
    EXPECT_FALSE(audio.play(run.platform().files->path("yok.wav", BaseDir::Temporary)));
}

} // namespace
} // namespace kv::demo
