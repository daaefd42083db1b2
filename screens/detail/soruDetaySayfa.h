#pragma once
// The question detail `soruDetaySayfa`: one question and its answer under the tabs "SORU" and "CEVAP".
// The question page shows the photo, the student and the note; the answer page the answer (a photo or a
// voice recording, the teacher, the answer text) or, while there is none, the waiting texts. A student
// rates the answer and may report a problem; a teacher may go on to edit it in soruCevaplaSayfa, and this
// screen is kept, unchanged, until the edit comes back or is sent. Photos open in the image viewer.
//
// The answer record is the one the opening list holds (globalVars().soruDetayCevap, when it is the same
// answer), so a rating made here shows in the list without a reload.
//
// Identifiers: the pages "soruSayfasi" and "cevapSayfasi", the photos "zoomSayfaGit" (question) and
// "cevapZoomSayfaGit" (answer), the loading pictures "soruYukleniyor" and "cevapYukleniyor", the buttons
// "sikayetEtBtn" and "editBtn", the tabs "soruBtn" and "cevapBtn" (and those of the faces and the player).

#include "ui/appScreen.h"
#include "ui/soruCevapTabs.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace kv {

class DetailCard;
class RatingFaces;
class ScrollView;
class VoicePlayer;

class SoruDetaySayfa : public AppScreen {
public:
    SoruDetaySayfa();
    ~SoruDetaySayfa() override;

    void sahneGeriGit() override;
    void returnFunc() override;
    void sorunBildirDialogReturn() override;
    [[nodiscard]] bool keepWhenHidden() const override { return !m_discardOnHide; }

    // The parameters it was opened with, as read when it was built.
    [[nodiscard]] const nlohmann::json& openedWith() const { return m_params; }
    [[nodiscard]] bool isReportOpen() const { return m_reportOpen; }
    [[nodiscard]] const std::string& answerFileType() const { return m_answerFileType; }
    [[nodiscard]] const VoicePlayer* voicePlayer() const { return m_player.get(); }

protected:
    void onCreate(Group& view, const nlohmann::json& params) override;
    void onWillShow(const nlohmann::json& params) override;
    void onWillHide() override;
    void onDestroy() override;
    void backKeyAction() override;

private:
    ScrollView* addPage(Group& view, double x, const char* id);
    void switchTab(SoruCevapTabs::Tab tab);
    void buildQuestionPage();
    void buildAnswerPage();
    void buildWaitingView();
    void showQuestionPhoto(const std::optional<std::string>& path);
    void showAnswerMedium(const std::optional<std::string>& path);
    void addAnswerControls();
    void openViewer(const std::string& path);
    void openReport();
    void confirmEdit();
    [[nodiscard]] bool isStudent() const;
    [[nodiscard]] double answerControlsWidth() const;

    nlohmann::json m_params = nlohmann::json::object();
    std::shared_ptr<nlohmann::json> m_answer; // null unless the question is answered
    std::shared_ptr<nlohmann::json> m_cevapResimBilgi;
    std::string m_answerFileType;
    bool m_discardOnHide = true;
    bool m_reportOpen = false;

    SoruCevapTabs* m_tabs = nullptr;
    ScrollView* m_questionPage = nullptr;
    ScrollView* m_answerPage = nullptr;
    double m_pageX = 0, m_pageWidth = 0;
    std::unique_ptr<DetailCard> m_questionCard;
    std::unique_ptr<DetailCard> m_answerCard;
    std::unique_ptr<RatingFaces> m_faces;
    std::unique_ptr<VoicePlayer> m_player;
};

} // namespace kv
