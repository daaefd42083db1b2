#pragma once
// The "CEVAP" panel of the answering screen: the answer's category (a topic of the question's lecture,
// chosen in the picker), exactly one medium in the photo frame (a photo through the photo pipeline, or a
// recording made in the voice dialog), a note, and the sending: question/answer/post for a new answer,
// question/answer/edit for a changed one (which carries a file part only when the medium was replaced).
//
// Identifiers: the category chooser "dersSecBtn", the frame "fotoCerceve", the note "aciklamaText", the
// buttons "soruGonderBtn" ("Gönder" / "Kaydet") and "vazgecBtn".

#include "app/requestKey.h"
#include "platform/core/lifeGuard.h"
#include "platform/display/textFit.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Group;
class NativeField;
class NoteBox;
class PhotoFrame;
class RectShape;
class ScrollView;
class SpriteObject;
class TextObject;
class ImageObject;
struct ServiceAnswer;

struct CevapPanelSpec {
    bool edit = false;
    nlohmann::json questionID;
    nlohmann::json classLectureID;
    nlohmann::json answer = nlohmann::json::object();   // edit: the answer being edited
    nlohmann::json category = nlohmann::json::object(); // edit: its category (name, catID)
    // The media record (dosyaAdi, dosyaYolu, yeniResimDurum): the shared cevapResimBilgi in edit mode.
    std::shared_ptr<nlohmann::json> media;
    std::function<void()> onVazgec;
    // The frame holds a photo and was tapped: the screen goes to the preview.
    std::function<void()> onPreview;
    // Called before the voice dialog opens over the screen (the screen stays in memory meanwhile).
    std::function<void()> onVoiceDialog;
    // The answer was accepted and "Tamam" pressed.
    std::function<void()> onSent;
};

class CevapPanel {
public:
    static constexpr const char* kCategoryPrompt = "BU SORUNUZ HANGİ KONU İÇİN ?";
    static constexpr const char* kNotePlaceholder = "BURAYA CEVABINIZ İLE İLGİLİ AÇIKLAMA YAZABİLİRSİNİZ...";

    CevapPanel(ScrollView& scroll, CevapPanelSpec setup);
    ~CevapPanel();
    CevapPanel(const CevapPanel&) = delete;
    CevapPanel& operator=(const CevapPanel&) = delete;

    // GET class/lecture/<classLectureID>/category/list, unless the lists exist already.
    void requestCategories();
    // Back from the preview, or the existing medium in edit mode (see the sayfa signal).
    void mediaRefresh();
    void sesKayitReturn(const std::string& fileName, double seconds, const std::string& extension);
    void pickerHide();
    void pickerReturn();
    // A tap on the screen closes the keyboard.
    void clearKeyboard();

    [[nodiscard]] bool isPickerOpen() const { return m_pickerOpen; }
    [[nodiscard]] bool isVoiceDialogOpen() const { return m_voiceDialogOpen; }
    [[nodiscard]] NativeField& descriptionBox() const { return *m_note; }
    [[nodiscard]] const std::optional<std::string>& mediaKind() const { return m_mediaKind; }

private:
    enum class Media { None, Image, Sound };
    void buildChooser(Group& card, double width, double top);
    [[nodiscard]] TextFit categoryFit() const;
    void buildNote(Group& card, double width, double top);
    void onCategories(const ServiceAnswer& answer);
    void dersSecBtnEvent();
    void fotoCekYukleEvent();
    void secimYapildi(int button);
    void openVoiceDialog(bool existing);
    void showSound();
    void showPhoto(const std::string& path);
    void emptyFrame();
    void fadeNote(double alpha, bool editable);
    void soruGonderBtnEvent();
    [[nodiscard]] std::string validationText() const;
    void send();

    ScrollView& m_scroll;
    CevapPanelSpec m_spec;
    Group* m_card = nullptr;
    double m_cardY = 0;
    TextObject* m_categoryText = nullptr;
    RectShape* m_underline = nullptr;
    ImageObject* m_classIcon = nullptr;
    SpriteObject* m_spinner = nullptr;
    PhotoFrame* m_frame = nullptr;
    std::unique_ptr<NoteBox> m_noteBox;
    NativeField* m_note = nullptr; // the box's field

    std::optional<std::vector<std::string>> m_categoryLabels;
    nlohmann::json m_categoryIDs = nlohmann::json::array();
    nlohmann::json m_chosenCategory;
    std::optional<std::string> m_mediaKind; // "image", "sound" or none
    std::string m_soundFile;
    std::string m_soundExtension = "wav";
    std::optional<int> m_recordingSeconds;
    bool m_pickerOpen = false;
    bool m_voiceDialogOpen = false;
    bool m_categoriesRequested = false;
    // The same answer sent again after a lost answer is the same answer to the service.
    std::shared_ptr<RequestKey> m_sendKey = std::make_shared<RequestKey>();
    LifeGuard m_life;
};

} // namespace kv
