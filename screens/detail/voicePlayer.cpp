#include "screens/detail/voicePlayer.h"

#include "app/userActions.h"
#include "assets/frames.h"
#include "platform/core/console.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/platform.h"
#include "platform/widget/imageButton.h"
#include "platform/widget/pressable.h"
#include "ui/palette.h"
#include "ui/sheetSprite.h"
#include "ui/soundDevices.h"

namespace kv {

namespace {
constexpr double kAnimationScale = 1.3;
constexpr double kGap = 20;
constexpr double kAlmostClear = 0.01; // still drawn, so it still takes the taps over the sprite
} // namespace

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
    stopButton->setPosition(centreX + size / 2 - stopButton->width() / 3,
                            buttonTop + size - stopButton->height() * 2 / 3);

    m_height = buttonTop + size - top;
    show(State::Stopped);
}

VoicePlayer::~VoicePlayer()
{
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
}

void VoicePlayer::playPause()
{
    Audio& audio = *platform().audio;
    switch (m_state) {
    case State::Stopped:
        if (!soundOutputAvailable())
            return; // "playing" in silence would tell the student nothing
        if (!audio.play(m_path, m_life.whileAlive([this] { ended(); }))) {
            consoleLine("Ses çalınamadı: " + m_path);
            return;
        }
        m_animation->setFrame(1);
        show(State::Playing);
        break;
    case State::Paused:
        audio.resume();
        show(State::Playing);
        break;
    case State::Playing:
        audio.pause();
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
    show(State::Stopped);
}

} // namespace kv
