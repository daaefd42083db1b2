#pragma once
// The player of a voice answer: the record animation above a play/pause button (sesDinleBtn) with a stop
// button (stopBtn) at its lower right. Stopped -> Playing -> Paused -> Playing ...; a stop, the end of the
// recording or stop() (the detail screen starts to hide) brings it back to Stopped, and the next play
// starts from the beginning. A file that cannot be played leaves it Stopped, with a console line.
// Under the buttons, where playback is and how long the recording is ("0:12 / 0:48", sesSure) over a thin
// bar (sesCubuk, its filled part sesCubukDolu); a recording whose length cannot be read shows the time
// alone. The time is counted on the app's clock from play, pause and resume.

#include "platform/core/lifeGuard.h"
#include "platform/core/scheduler.h"

#include <optional>
#include <string>

namespace kv {

class Group;
class RectShape;
class SpriteObject;
class TextObject;

class VoicePlayer {
public:
    enum class State { Stopped, Playing, Paused };

    // Builds into parent around centreX, from top downwards; height() tells how far it reaches.
    VoicePlayer(Group& parent, double centreX, double top, std::string path);
    ~VoicePlayer();
    VoicePlayer(const VoicePlayer&) = delete;
    VoicePlayer& operator=(const VoicePlayer&) = delete;

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] double height() const { return m_height; }
    // As the stop button: a playing or paused recording stops and the end handler runs.
    void stop();

private:
    void playPause();
    void ended();
    void show(State state);
    [[nodiscard]] double playedMs() const;
    void showTime();

    std::string m_path;
    State m_state = State::Stopped;
    SpriteObject* m_animation = nullptr;
    SpriteObject* m_button = nullptr;
    double m_height = 0;
    std::optional<double> m_lengthMs;
    double m_playedBeforeMs = 0; // up to the last pause
    double m_resumedAt = 0;      // the clock when playing last (re)started
    TextObject* m_time = nullptr;
    RectShape* m_bar = nullptr;
    double m_barWidth = 0;
    TimerHandle m_tick;
    LifeGuard m_life;
};

} // namespace kv
