#pragma once
// newQuestionPage: the student composes a question (the lecture from the class's lecture list, the
// photo through the photo pipeline, an optional note of at most 500 bytes) and sends it as one multipart
// question/post for one credit. The screen is built anew at every visit, also on the way back from the
// photo preview: the chosen lecture and the note travel through seciliDersText, seciliDersID and aciklama
// of globalVars, the photo as soruResmi<cacheResimID>.jpg with sayfa telling what the preview did.

#include "app/requestKey.h"
#include "platform/display/textFit.h"
#include "ui/appScreen.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace kv {

class NativeField;
class NoteBox;
class PhotoFrame;
class ScrollView;
class TextObject;
struct ServiceAnswer;

class NewQuestionPage : public AppScreen {
public:
    static constexpr const char* kName = "newQuestionPage";
    static constexpr const char* kLecturePrompt = "BU SORUNUZ HANGİ DERS İÇİN ?";
    static constexpr const char* kNotePlaceholder = "BURAYA SORUNUZ İLE İLGİLİ AÇIKLAMA YAZABİLİRSİNİZ...";
    static constexpr std::size_t kNoteLimit = 500;

    NewQuestionPage();
    ~NewQuestionPage() override;

    void sahneGeriGit() override;
    void pickerHide() override;
    void pickerReturn() override;

protected:
    void onCreate(Group& view, const nlohmann::json& params) override;
    void onDidShow(const nlohmann::json& params) override;
    void onWillHide() override;
    void backKeyAction() override;

private:
    void buildCard(Group& view);
    Group* buildLectureChooser(Group& card, double width);
    void buildNoteBox(Group& card, double width, double top);
    void restoreInputs();
    void requestLectures();
    void onLectureList(const ServiceAnswer& answer);
    void dersSecBtnEvent();
    void showLecture(const std::string& name);
    void clearKeyboard();
    void fotoCerceveTapped();
    void secimYapildi(int button);
    void soruGonderBtnEvent();
    void vazgecBtnEvent();
    void sayfaCikis(const std::string& target);
    [[nodiscard]] std::string validationMessage() const;

    std::vector<std::string> m_lectureLabels;
    bool m_lecturesAsked = false; // a lecture-list request is on its way
    nlohmann::json m_lectureIDs = nlohmann::json::array();
    nlohmann::json m_chosenLectureID; // null: none
    TextObject* m_lectureText = nullptr;
    std::string m_lectureName = kLecturePrompt; // whole: the chooser shows a long one cut
    TextFit m_lectureFit;
    std::unique_ptr<NoteBox> m_noteBox;
    NativeField* m_note = nullptr; // the box's field
    PhotoFrame* m_photoFrame = nullptr;
    ScrollView* m_scroll = nullptr;
    Group* m_card = nullptr;
    double m_cardY = 0;
    bool m_pickerOpen = false;
    bool m_sendArmed = true;
    // The same question sent again after a lost answer is the same question to the service.
    std::shared_ptr<RequestKey> m_sendKey = std::make_shared<RequestKey>();
    bool m_leaveAsked = false;
};

} // namespace kv
