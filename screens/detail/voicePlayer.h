#pragma once
// The player of a voice answer: the record animation above a play/pause button (sesDinleBtn) with a stop
// button (stopBtn) at its lower right. Stopped -> Playing -> Paused -> Playing ...; a stop, the end of the
// recording or stop() (the detail screen starts to hide) brings it back to Stopped, and the next play
// starts from the beginning. A file that cannot be played leaves it Stopped, with a console line.

#include "platform/core/lifeGuard.h"

#include <string>

namespace kv {

class Group;
class SpriteObject;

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

    std::string m_path;
    State m_state = State::Stopped;
    SpriteObject* m_animation = nullptr;
    SpriteObject* m_button = nullptr;
    double m_height = 0;
    LifeGuard m_life;
};

} // namespace kv
