/*
 * Runs the voice answer overlay: hold one button to record, press it again to listen or stop, then
 * hand name, length and extension to the screen below on closing. openSesKaydetDialog() packs the
 * caller's parameters into JSON, create() unpacks them, and m_state then decides what the next
 * press in buttonTouch() does. A recording passes through pressRecord(), startRecording(), the
 * start sound and startRecordingFile(), and ends in stopRecording() by release, time limit or
 * closing. Callbacks may outlive the dialog, so those that touch it check m_life first, while the
 * timer and key listener are removed explicitly.
 */
#include "screens/questions/sesKaydetDialog.h"

#include "app/jsonRead.h"
#include "platform/core/console.h"
#include "platform/display/tween.h"
#include "platform/platform.h"
#include "platform/widget/imageButton.h"
#include "ui/appScreen.h"
#include "ui/sheetSprite.h"
#include "ui/soundDevices.h"

namespace kv {

namespace {

constexpr int kMaxSeconds = 60;
// Repeat count of the one-second timer. It has to stay above kMaxSeconds, because the limit is
// enforced by tick(), which must still be called at second 60.
constexpr int kCounterTicks = 200;
constexpr double kButtonSize = 176;
const Color kTitleColour = Color::rgb255(86, 116, 132);

const char* frameOf(SesKaydetDialog::ButtonState s)
{
    switch (s) {
    case SesKaydetDialog::ButtonState::recordOff:
        return "recordBtnHoverOn";
    case SesKaydetDialog::ButtonState::recordOn:
        return "recordBtnHoverOff";
    case SesKaydetDialog::ButtonState::playOn:
        return "playBtn";
    case SesKaydetDialog::ButtonState::stopOn:
        return "stopBtn";
    }
    return "recordBtnHoverOn";
}

// What pressing the button does in each state, as a screen reader says it.
const char* nameOf(SesKaydetDialog::ButtonState s)
{
    switch (s) {
    case SesKaydetDialog::ButtonState::recordOff:
        return "Kaydetmek için basılı tutun";
    case SesKaydetDialog::ButtonState::recordOn:
        return "Kaydediliyor, bırakınca biter";
    case SesKaydetDialog::ButtonState::playOn:
        return "Kaydı dinle";
    case SesKaydetDialog::ButtonState::stopOn:
        return "Dinlemeyi durdur";
    }
    return "";
}

// Null when nothing lies below or when it is not an AppScreen; hide() then drops the result.
AppScreen* screenBelow()
{
    return dynamic_cast<AppScreen*>(platform().screens->overlayParent());
}

// New recordings and stored ones (sesAdi) are both looked up in the temporary directory.
std::string tempPath(const std::string& name)
{
    return platform().files->path(name, BaseDir::Temporary);
}

} // namespace

// Pads to two digits without carrying into minutes: 7 gives "00:07", and the limit of 60 gives
// "00:60".
std::string sesSayacText(int seconds)
{
    return (seconds < 10 ? "00:0" : "00:") + std::to_string(seconds);
}

// Keys go in only when they mean something: no length without a recording, no sesAdi or
// sesUzantisi outside edit mode. The key names must match those create() reads.
void openSesKaydetDialog(const SesKaydetParams& params)
{
    nlohmann::json p = {{"kayit", params.kayit}};
    if (params.kayit) {
        p["questionEditParam"] = params.questionEditParam;
        if (params.saniye)
            p["saniye"] = *params.saniye;
        if (params.questionEditParam) {
            p["sesAdi"] = params.sesAdi;
            p["sesUzantisi"] = params.sesUzantisi;
        }
    }
    platform().screens->showOverlay(kSesKaydetDialog, {Effect::SlideUp, 400, std::move(p)});
}

SesKaydetDialog::SesKaydetDialog() = default;

// The watches are ended first, so a sound or alert callback arriving later finds the dialog gone.
// The timer and the key listener hold a bare this without a watch and must be removed here.
SesKaydetDialog::~SesKaydetDialog()
{
    m_life.end();
    m_counterTimer.cancel();
    removeKeyListener();
}

void SesKaydetDialog::create(Group& view, const nlohmann::json& params)
{
    view.setAccessibleName("SES KAYDET");
    m_params.kayit = flagOf(params, "kayit");
    m_params.questionEditParam = flagOf(params, "questionEditParam");
    m_params.saniye = wholeNumberOf(params, "saniye");
    m_params.sesAdi = textOf(params, "sesAdi");
    m_params.sesUzantisi = textOf(params, "sesUzantisi");

    // Has to come before the block below, since setState(), setCounter() and m_delete use objects
    // that build() creates.
    build(view);

    if (m_params.kayit) {
        // An existing recording opens the dialog ready to play. In edit mode it is the stored file
        // under its own name and extension, otherwise the take in kRecordingFile; without a known
        // length the counter shows 0.
        m_storedRecording = m_params.questionEditParam;
        m_fileName = m_storedRecording ? m_params.sesAdi : kRecordingFile;
        m_extension = m_storedRecording ? m_params.sesUzantisi : "wav";
        setState(ButtonState::playOn);
        m_delete->setVisible(true);
        setCounter(m_params.saniye ? static_cast<int>(*m_params.saniye) : 0);
    }

    // m_shown is set once the dialog has finished appearing and cleared by close(), so a back key
    // during the slide-in or a second one while closing does nothing.
    m_keyListener = platform().stage->addKeyListener([this](const KeyEvent& e) {
        // The back key, or the key that closes an overlay on every device (a desktop's Escape).
        if (e.phase == KeyPhase::Up && (e.keyName == "back" || e.keyName == "deleteBack") && m_shown)
            close();
        return true; // nothing reaches the screen below while the dialog is up
    });
}

void SesKaydetDialog::build(Group& view)
{
    const Stage& stage = *platform().stage;
    const double w = stage.contentWidth();
    const double h = stage.contentHeight();
    const Rect area = stage.actualContentArea();

    m_background = view.add<ImageObject>("sesKaydetDialog/images/seffafBg.png", area.width, area.height);
    m_background->setAnchor(0, 0);
    m_background->setPosition(area.x, area.y);
    m_background->setAlpha(0);
    // The backdrop starts at alpha 0 and fades in later, yet must catch touches from the start;
    // its handler returns true so that none reach the screen below.
    m_background->setHitTestable(true);
    m_background->setOnTouch([](const TouchEvent&) { return true; });

    const double panelW = w / 1.1;
    const double panelH = h / 2;
    auto* panel = view.add<Group>();
    panel->setPosition((w - panelW) / 2, (h - panelH) / 2);
    auto* card = panel->add<RectShape>(panelW, panelH);
    card->setAnchor(0, 0);
    card->setCornerRadius(8);

    auto* title =
        panel->add<TextObject>("SES KAYDET", TextStyle{"fonts/Roboto-Bold.ttf", 35, kTitleColour, TextAlign::Center});
    title->setPosition(panelW / 2, 55);

    m_anim = addSheetSprite(*panel, frames::kRecordAnim, "anim");
    m_anim->setPosition(panelW / 2, 165);

    m_sayac = panel->add<TextObject>(sesSayacText(0),
                                     TextStyle{"fonts/Roboto-Regular.ttf", 25, Color{0, 0, 0, 1}, TextAlign::Center});
    m_sayac->setId("sesSayac");
    m_sayac->setPosition(panelW / 2, 250);

    // Centre of the button: 270 + 176 / 2 = 358, which puts its top edge at 270, just under the
    // counter at 250.
    const double buttonY = 270 + kButtonSize / 2;
    m_button = addSheetSprite(*panel, frames::kSesBtn, frameOf(ButtonState::recordOff));
    m_button->setPosition(panelW / 2, buttonY);
    // An invisible square takes the touches in place of the sprite, so the touch target keeps its
    // size whichever frame is showing. It also carries the id and the accessible name.
    m_buttonArea = panel->add<RectShape>(kButtonSize, kButtonSize);
    m_buttonArea->setId("sesBtn");
    m_buttonArea->setPosition(panelW / 2, buttonY);
    m_buttonArea->setFill(Color{1, 1, 1, 0});
    m_buttonArea->setHitTestable(true);
    m_buttonArea->setOnTouch([this](const TouchEvent& e) { return buttonTouch(e); });
    m_buttonArea->setAccessibleName(nameOf(m_state));

    ImageButtonSpec del;
    del.id = "sesSilBtn";
    del.defaultImage = "sesKaydetDialog/images/removeBtnHoverOff.png";
    del.overImage = "sesKaydetDialog/images/removeBtnHoverOn.png";
    del.onRelease = [this](const TouchEvent&) { confirmDelete(); };
    m_delete = panel->add<ImageButton>(del);
    // Placed by its top left corner, 78 right of the panel's middle and at y 396, so it overlaps
    // the lower right corner of the button. Being added later, it lies above the touch square
    // there.
    m_delete->setPosition(panelW / 2 + kButtonSize / 2 - 10, buttonY + kButtonSize / 2 - 50);
    m_delete->setVisible(false);

    ImageButtonSpec kapat;
    kapat.id = "kapatBtn";
    kapat.defaultImage = "sesKaydetDialog/images/degistirBtn.png";
    kapat.overImage = "sesKaydetDialog/images/degistirBtnHover.png";
    kapat.label = "KAPAT";
    kapat.labelStyle = TextStyle{"fonts/Roboto-Regular.ttf", 35, Color{1, 1, 1, 1}, TextAlign::Center};
    kapat.onRelease = [this](const TouchEvent&) { close(); };
    auto* kapatBtn = panel->add<ImageButton>(kapat);
    kapatBtn->setPosition((panelW - kapatBtn->width()) / 2, panelH - kapatBtn->height() - 30);
}

// Playing and stopping act on the press alone, while recording lasts from press to release. Moving
// the finger changes nothing, so sliding off the button does not end a recording.
bool SesKaydetDialog::buttonTouch(const TouchEvent& e)
{
    Stage* stage = Stage::current();
    switch (e.phase) {
    case TouchPhase::Began:
        if (m_state == ButtonState::recordOff)
            pressRecord();
        else if (m_state == ButtonState::playOn)
            play();
        else if (m_state == ButtonState::stopOn)
            stopPlayback();
        // Only a recording needs the release, wherever the finger is by then. A press that recorded
        // nothing (no microphone, a permission alert that took the pointer) keeps no hold on the finger:
        // every later touch anywhere would come here and press the button again.
        if (stage && m_state == ButtonState::recordOn)
            stage->setFocus(e.target, e.finger);
        break;
    case TouchPhase::Moved:
        break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
        // Releases the finger only if this button holds it, as a press that did not record never
        // took it.
        if (stage && stage->focus(e.finger) == e.target)
            stage->setFocus(nullptr, e.finger);
        // When the time limit has already ended the recording under a held finger, the state is
        // playOn by now and the release must not stop it a second time.
        if (m_state == ButtonState::recordOn)
            stopRecording();
        break;
    }
    return true;
}

void SesKaydetDialog::pressRecord()
{
    Audio& audio = *platform().audio;
    // Nothing to grant without a microphone: asking would only show the permission's rationale.
    if (!microphoneAvailable())
        return;
    if (audio.microphonePermission() == Permission::Granted) {
        startRecording();
        return;
    }
    // No access yet: ask, and let the teacher press again once it is granted.
    PermissionTexts texts;
    texts.rationaleTitle = "Mikrofon Erişim İzni";
    texts.rationaleText = "Sesli cevap için mikrofona erişim izni gerekiyor.";
    texts.settingsTitle = "Uyarı!";
    texts.settingsText = "Sesli cevap için mikrofona erişim izni gerekiyor.";
    // The callback uses nothing of the dialog, so it needs no life check even if the answer comes
    // after closing.
    audio.requestMicrophone(texts, [](bool granted) {
        consoleLine(std::string("sesKaydetDialog: mikrofon izni ") + (granted ? "verildi" : "verilmedi"));
    });
}

void SesKaydetDialog::startRecording()
{
    // Set before anything else because buttonTouch() looks for recordOn right after this call to
    // decide whether to hold the finger.
    setState(ButtonState::recordOn);
    m_anim->setSequence("anim");
    m_anim->play();
    setCounter(0);
    m_counterTimer.cancel();
    m_counterTimer = platform().scheduler.after(
        1000, [this] { tick(); }, kCounterTicks);
    // These flags must be reset before the start sound plays, since its callback reads
    // m_startCancelled and stopRecording() judges the take by m_recordingStarted.
    m_startCancelled = false;
    m_deleted = false;
    m_recordingStarted = false;

    // The file begins after the start sound, while the counter runs from the press.
    Audio& audio = *platform().audio;
    audio.stop();
    const LifeGuard::Watch life = m_life.watch();
    m_playingStartSound = audio.play(platform().files->path(kStartSound, BaseDir::Resource), [this, life] {
        if (!life.alive())
            return;
        m_playingStartSound = false;
        // The finger may have been lifted while the sound played; without this check a file would
        // start recording with nobody left to stop it.
        if (!m_startCancelled && m_state == ButtonState::recordOn)
            startRecordingFile();
    });
    if (!m_playingStartSound)
        startRecordingFile(); // no sound to wait for
}

// On failure the dialog stays in recordOn with the counter running. The release then finds
// m_recordingStarted false and shows the notice instead of offering a file.
void SesKaydetDialog::startRecordingFile()
{
    m_recordingStarted = platform().audio->startRecording(tempPath(kRecordingFile));
    if (!m_recordingStarted)
        consoleLine("sesKaydetDialog: kayıt başlatılamadı");
}

void SesKaydetDialog::tick()
{
    // Counts first and compares afterwards, so the sixtieth tick shows "00:60" and ends the
    // recording at once.
    setCounter(m_counter + 1);
    if (m_counter >= kMaxSeconds)
        stopRecording();
}

// Reached from the release, from tick() at the limit and from hide(). It ends in playOn with a
// file to hand back, or in recordOff with an empty name.
void SesKaydetDialog::stopRecording()
{
    Audio& audio = *platform().audio;
    // Remembered before the flag is cleared, because the check further down still needs to know
    // whether a file was begun.
    const bool wrote = m_recordingStarted;
    if (m_recordingStarted)
        audio.stopRecording();
    m_recordingStarted = false;
    if (m_playingStartSound) {
        audio.stop();
        m_playingStartSound = false;
    }
    m_anim->pause();
    m_counterTimer.cancel();
    setState(ButtonState::recordOff);

    // A press released before the file began (under a second, or while the start sound still played)
    // recorded nothing: handing back a name would send an old or empty file.
    if (m_counter < 1 || !wrote) {
        platform().natives->showNotice("Ses dosyası çok kısa olduğu için kaydedilemedi!");
        m_delete->setVisible(false);
        audio.stop();
        setCounter(0);
        m_fileName.clear();
        m_startCancelled = true;
        return;
    }
    setState(ButtonState::playOn);
    m_delete->setVisible(true);
    // This name is for the screen below. Playback does not use it: with m_storedRecording false,
    // play() opens kRecordingFile.
    m_fileName = std::string("cevapSesi.") + m_extension;
    m_storedRecording = false;
}

void SesKaydetDialog::play()
{
    Audio& audio = *platform().audio;
    audio.stop();
    if (!soundOutputAvailable())
        return; // the button stays "play": nothing would be heard
    const std::string file = m_storedRecording ? m_params.sesAdi : std::string(kRecordingFile);
    const LifeGuard::Watch life = m_life.watch();
    // The end of the sound returns the button to "play" only if it still shows "stop". After a
    // manual stop, a deletion or closing, the state has moved on and must not be overwritten.
    const bool started = audio.play(tempPath(file), [this, life] {
        if (life.alive() && m_shown && !m_deleted && m_state == ButtonState::stopOn)
            setState(ButtonState::playOn);
    });
    if (!started) {
        consoleLine("sesKaydetDialog: ses dosyası çalınamadı");
        return;
    }
    setState(ButtonState::stopOn);
}

void SesKaydetDialog::stopPlayback()
{
    platform().audio->stop();
    setState(ButtonState::playOn);
}

void SesKaydetDialog::confirmDelete()
{
    const LifeGuard::Watch life = m_life.watch();
    // Button 1 is the first label, "Sil"; any other answer leaves the recording alone. The alert
    // can outlast the dialog, hence the life check.
    platform().natives->showAlert("Uyarı!", "Kayıtlı ses dosyasını silmek istediğinize emin misiniz ?",
                                  {"Sil", "İptal"}, [this, life](int button) {
                                      if (!life.alive() || button != 1)
                                          return;
                                      platform().audio->stop();
                                      // An empty name is how the screen below learns that no
                                      // recording is left. The extension goes back to "wav"
                                      // because a stored file may have had another one, and the
                                      // next take builds its name from it.
                                      m_fileName.clear();
                                      setState(ButtonState::recordOff);
                                      m_delete->setVisible(false);
                                      setCounter(0);
                                      m_storedRecording = false;
                                      m_extension = "wav";
                                      m_deleted = true;
                                  });
}

void SesKaydetDialog::close()
{
    if (m_state == ButtonState::stopOn)
        setState(ButtonState::playOn);
    // A running recording is left alone here so that hide() can finish it through stopRecording()
    // and keep it.
    if (m_state != ButtonState::recordOn)
        platform().audio->stop();
    m_shown = false;
    platform().screens->hideOverlay(Effect::None, 0);
}

// m_state is changed only here, which keeps the picture and the screen reader's text in step with
// what the next press will do.
void SesKaydetDialog::setState(ButtonState s)
{
    m_state = s;
    m_button->setSequence(frameOf(s));
    m_buttonArea->setAccessibleName(nameOf(s));
}

// Sets the value and its text together; the same value is the length handed back on closing.
void SesKaydetDialog::setCounter(int seconds)
{
    m_counter = seconds;
    m_sayac->setText(sesSayacText(seconds));
}

void SesKaydetDialog::show(Phase phase, const nlohmann::json& /*params*/)
{
    if (phase == Phase::Will) {
        TweenSpec fadeIn;
        // The fade starts 250 ms after this phase and ends at 450 ms, shortly after the 400 ms
        // slide-in, so the backdrop darkens mostly towards the end of the movement.
        fadeIn.alpha = 1.0;
        fadeIn.delay = 250;
        fadeIn.time = 200;
        Tweens::to(m_background, std::move(fadeIn));
        return;
    }
    m_shown = true;
}

void SesKaydetDialog::hide(Phase phase)
{
    if (phase == Phase::Will) {
        // Closing in the middle of a recording keeps what was recorded so far.
        if (m_state == ButtonState::recordOn)
            stopRecording();
        // Read after stopRecording(), which may have reset the counter to 0 for a take that was
        // too short.
        m_returnedSeconds = m_counter;
        m_shown = false;
        removeKeyListener();
        m_counterTimer.cancel();
        return;
    }
    // The result is delivered only in the second phase, when name, length and extension are final.
    // It is also sent when nothing changed, with the values the dialog was opened with.
    if (AppScreen* below = screenBelow())
        below->sesKayitReturn(m_fileName, m_returnedSeconds, m_extension);
}

void SesKaydetDialog::destroy()
{
    removeKeyListener();
    m_counterTimer.cancel();
}

// May be called repeatedly, as hide(), destroy() and the destructor all do: 0 means no listener is
// registered. The stage itself may already be gone by then.
void SesKaydetDialog::removeKeyListener()
{
    if (m_keyListener == 0)
        return;
    if (auto* stage = Stage::current())
        stage->removeKeyListener(m_keyListener);
    m_keyListener = 0;
}

} // namespace kv
