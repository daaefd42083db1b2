#pragma once
// The voice recording overlay sesKaydetDialog.dialog: hold the button to record (after the start
// sound), at least one second and at most 60; listen; delete and record again. When it has hidden, the
// screen below gets sesKayitReturn(file name or "", seconds, extension). Built anew at every opening.
//
// The button's four states:
//   recordOff  ready to record          a press starts recording (the release stops it)
//   recordOn   recording                the release (or 60 s, or closing) stops it
//   playOn     a recording exists       a press plays it
//   stopOn     playing                  a press stops playback; the end of the file too
//
// Identifiers: the button's touch area "sesBtn", the delete button "sesSilBtn", "kapatBtn", the counter
// "sesSayac".

#include "platform/core/lifeGuard.h"
#include "platform/core/scheduler.h"
#include "platform/navigation/screen.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace kv {

class Group;
class ImageButton;
class ImageObject;
class RectShape;
class SpriteObject;
class TextObject;
struct TouchEvent;

inline constexpr const char* kSesKaydetDialog = "sesKaydetDialog.dialog";
inline constexpr const char* kRecordingFile = "cevapSesi.wav";
inline constexpr const char* kStartSound = "sesKaydetDialog/sound/button.mp3";

struct SesKaydetParams {
    bool kayit = false;             // a recording exists: open ready to play it
    std::optional<int> saniye;      // its length, for the counter
    bool questionEditParam = false; // the recording is the one stored with the answer (sesAdi)
    std::string sesAdi, sesUzantisi;
};

// Opens the dialog over the current screen, sliding up over 400 ms.
void openSesKaydetDialog(const SesKaydetParams& params);

// "00:07", "00:12", "00:60": the counter's text.
[[nodiscard]] std::string sesSayacText(int seconds);

class SesKaydetDialog : public Screen {
public:
    enum class ButtonState { recordOff, recordOn, playOn, stopOn };

    SesKaydetDialog();
    ~SesKaydetDialog() override;

    void create(Group& view, const nlohmann::json& params) override;
    void show(Phase phase, const nlohmann::json& params) override;
    void hide(Phase phase) override;
    void destroy() override;

    [[nodiscard]] ButtonState state() const { return m_state; }

private:
    void build(Group& view);
    bool buttonTouch(const TouchEvent& e);
    void pressRecord();
    void startRecording();
    void startRecordingFile();
    void tick();
    void stopRecording();
    void play();
    void stopPlayback();
    void confirmDelete();
    void close();
    void setState(ButtonState s);
    void setCounter(int seconds);
    void removeKeyListener();

    SesKaydetParams m_params;
    ButtonState m_state = ButtonState::recordOff;
    int m_counter = 0;
    std::string m_fileName;
    std::string m_extension = "wav";
    bool m_storedRecording = false;
    bool m_startCancelled = false;
    bool m_deleted = false;
    bool m_shown = false;
    bool m_recordingStarted = false; // the file is being written (the start sound has ended)
    bool m_playingStartSound = false;
    int m_returnedSeconds = 0;
    TimerHandle m_counterTimer;
    std::uint64_t m_keyListener = 0;

    ImageObject* m_background = nullptr;
    SpriteObject* m_anim = nullptr;
    TextObject* m_sayac = nullptr;
    SpriteObject* m_button = nullptr;
    RectShape* m_buttonArea = nullptr; // takes the touches; a screen reader reads it by what a press does now
    ImageButton* m_delete = nullptr;
    LifeGuard m_life;
};

} // namespace kv
