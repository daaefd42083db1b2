/*
 * Plays one recording and draws its controls, elapsed time and progress bar. A tap leads from
 * stopped to playing and then between playing and paused, while the stop button and the natural
 * end both return to stopped through ended(). Each change of state passes through show(), which
 * sets the pictures and the timer. The position is not asked of the audio but reckoned from the
 * scheduler's clock with m_playedBeforeMs and m_resumedAt, so these must be right before show()
 * draws the time.
 */
#include "screens/detail/voicePlayer.h"

#include "app/userActions.h"
#include "assets/frames.h"
#include "platform/core/console.h"
#include "platform/device/wavHeader.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/platform.h"
#include "platform/widget/imageButton.h"
#include "platform/widget/pressable.h"
#include "ui/palette.h"
#include "ui/sheetSprite.h"
#include "ui/soundDevices.h"
#include "ui/typography.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace kv {

namespace {
constexpr double kAnimationScale = 1.3;
constexpr double kGap = 20;
constexpr double kAlmostClear = 0.01; // still drawn, so it still takes the taps over the sprite
constexpr double kBarHeight = 6;
// The shown second can lag behind the real one by about this much.
constexpr double kTickMs = 250;
constexpr Color kBarTrack = Color::rgb255(214, 216, 219);

// Only the start of the file is read, as the header is there, and the size comes from the file
// system. A file shorter than 512 bytes is fine, since gcount() trims the buffer to what was read;
// a missing one gives nullopt through ec.
std::optional<double> recordingLengthMs(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(512, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    return ec ? std::nullopt : pcmWavLengthMs(head, bytes);
}

// 0:07, 1:02: minutes and seconds, as a player shows them.
std::string clock(double ms)
{
    // Rounded down, so 7999 ms still shows 0:07; a negative time counts as 0.
    const auto seconds = static_cast<long>(std::floor(std::max(0.0, ms) / 1000));
    const long rest = seconds % 60;
    return std::to_string(seconds / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}
} // namespace

// Stacks the parts downwards from top. They are added to parent and kept here as plain pointers,
// so parent's objects must still exist whenever the player changes state.
VoicePlayer::VoicePlayer(Group& parent, double centreX, double top, std::string path) : m_path(std::move(path))
{
    m_animation = addSheetSprite(parent, frames::kRecordAnim, "anim");
    m_animation->setScale(kAnimationScale);
    const double animationHeight = m_animation->height();
    m_animation->setPosition(centreX, top + animationHeight / 2);

    const double buttonTop = top + animationHeight + kGap;
    m_button = addSheetSprite(parent, frames::kPlayPauseBtn, "play");
    const double size = m_button->height();
    m_button->setPosition(centreX, buttonTop + size / 2);

    PressableSpec tap;
    tap.id = "sesDinleBtn";
    tap.onRelease = [this](const TouchEvent&) {
        addAction("sesDinleBtn");
        playPause();
    };
    // A square as wide as the sprite is high, added after it so that it lies on top and takes the
    // tap.
    auto* over = parent.add<Pressable>(std::move(tap));
    auto* hit = over->add<RectShape>(size, size);
    hit->setAnchor(0, 0);
    hit->setFill(palette::kWhite);
    over->setAlpha(kAlmostClear);
    over->setPosition(centreX - size / 2, buttonTop);

    ImageButtonSpec stopSpec;
    stopSpec.id = "stopBtn";
    stopSpec.defaultImage = "images/stopBtn.png";
    stopSpec.overImage = "images/stopBtnHover.png";
    stopSpec.onRelease = [this](const TouchEvent&) {
        addAction("stopBtn");
        stop();
    };
    auto* stopButton = parent.add<ImageButton>(std::move(stopSpec));
    // The stop button overlaps the lower right corner of the play button: a third of its width
    // reaches inward, and a third of its height hangs below.
    stopButton->setPosition(centreX + size / 2 - stopButton->width() / 3,
                            buttonTop + size - stopButton->height() * 2 / 3);

    // Where playback is, over the whole: the time, then the bar under it.
    m_lengthMs = recordingLengthMs(m_path);
    const double timeTop = stopButton->y() + stopButton->height() + 12; // clear of the stop button
    m_time = parent.add<TextObject>(
        "", TextStyle{typography::kRegular, typography::kSmall, palette::kBlack, TextAlign::Center});
    m_time->setId("sesSure");
    m_time->setAnchor(0.5, 0);
    m_time->setPosition(centreX, timeTop);
    m_barWidth = size * 2;
    const double barTop = timeTop + 34;
    auto* track = parent.add<RectShape>(m_barWidth, kBarHeight);
    track->setId("sesCubuk");
    track->setFill(kBarTrack);
    track->setCornerRadius(kBarHeight / 2);
    track->setAnchor(0, 0);
    track->setPosition(centreX - m_barWidth / 2, barTop);
    // Starts with no width and is anchored at the left, so showTime() makes it grow to the right
    // over the track.
    m_bar = parent.add<RectShape>(0, kBarHeight);
    m_bar->setId("sesCubukDolu");
    m_bar->setFill(palette::kValueTeal);
    m_bar->setCornerRadius(kBarHeight / 2);
    m_bar->setAnchor(0, 0);
    m_bar->setPosition(centreX - m_barWidth / 2, barTop);

    m_height = barTop + kBarHeight - top;
    // Has to come last, because show() uses the button, the animation, the time text and the bar.
    show(State::Stopped);
}

VoicePlayer::~VoicePlayer()
{
    m_tick.cancel();
    // Ended before the audio is stopped, so neither the timer nor the end handler can reach a
    // player being destroyed.
    m_life.end();
    if (m_state != State::Stopped)
        if (Platform* p = installedPlatform(); p && p->audio)
            p->audio->stop();
}

void VoicePlayer::show(State state)
{
    m_state = state;
    m_button->setSequence(state == State::Playing ? "pause" : "play");
    if (state == State::Playing)
        m_animation->play();
    else
        m_animation->pause();
    // Cancelled on every change, so that resuming never leaves two timers running and a paused or
    // stopped player has none.
    m_tick.cancel();
    if (state == State::Playing)
        m_tick = platform().scheduler.after(kTickMs, m_life.whileAlive([this] { showTime(); }), 0);
    // Drawn at once rather than at the next tick; after a pause or stop there is no tick to do it.
    showTime();
}

double VoicePlayer::playedMs() const
{
    // With 3000 ms played before a pause, resumed at 10000 and now at 12500, this gives 5500. The
    // result is capped at the length, as the clock can run on a little before the end is reported.
    const double played =
        m_playedBeforeMs + (m_state == State::Playing ? platform().scheduler.now() - m_resumedAt : 0.0);
    return m_lengthMs ? std::min(played, *m_lengthMs) : played;
}

void VoicePlayer::showTime()
{
    const double played = playedMs();
    m_time->setText(m_lengthMs ? clock(played) + " / " + clock(*m_lengthMs) : clock(played));
    // An unknown or zero length leaves the bar empty and avoids a division by zero. At 3000 of
    // 12000 ms the share is 0.25.
    const double share = m_lengthMs && *m_lengthMs > 0 ? played / *m_lengthMs : 0.0;
    m_bar->setSize(m_barWidth * share, kBarHeight);
}

void VoicePlayer::playPause()
{
    Audio& audio = *platform().audio;
    switch (m_state) {
    case State::Stopped:
        if (!soundOutputAvailable())
            return; // "playing" in silence would tell the student nothing
        // When playback cannot start, the state stays Stopped and the next tap tries again from
        // the beginning.
        if (!audio.play(m_path, m_life.whileAlive([this] { ended(); }))) {
            consoleLine("Ses çalınamadı: " + m_path);
            return;
        }
        m_animation->setFrame(1);
        m_playedBeforeMs = 0;
        m_resumedAt = platform().scheduler.now();
        show(State::Playing);
        break;
    case State::Paused:
        audio.resume();
        // Counting restarts from now, so the time spent paused is not added.
        m_resumedAt = platform().scheduler.now();
        show(State::Playing);
        break;
    case State::Playing:
        audio.pause();
        // Must be taken while the state is still Playing; after show(State::Paused) playedMs()
        // would leave out the stretch since the last resume.
        m_playedBeforeMs = playedMs();
        show(State::Paused);
        break;
    }
}

void VoicePlayer::stop()
{
    if (m_state == State::Stopped)
        return;
    // The platform does not call the end handler after a stop; a stop counts as the end here.
    platform().audio->stop();
    ended();
}

void VoicePlayer::ended()
{
    // Reset before show(), which draws the time at once and would otherwise leave the old position
    // standing.
    m_playedBeforeMs = 0;
    show(State::Stopped);
}

} // namespace kv
