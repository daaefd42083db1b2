#pragma once
// soruCevaplaSayfa: where a teacher answers a question. Two panels under the tabs "SORU" (the question,
// soruPanel) and "CEVAP" (the answer, cevapPanel). Two modes:
//   - new answer, from the pool: the question must first be taken; while the screen exists its hold is
//     kept alive (questionHold), and every way out without an answer gives it back;
//   - edit (`edit` true), from the question detail: taken from the start, the answer panel filled in.
// The screen stays in memory, unchanged, while the photo preview is up; every way out to a list or the
// detail screen discards it (and with it the keep-alive).
//
// Parameters: file, content, createdDateAgo, studentName, status, answer, questionID, classLectureID,
// edit, category, cevapResimBilgi (see the answering and detail screens); kept in
// soruCevaplaSayfaParametreleri of globalVars and read from there when the screen is built without any.

#include "ui/appScreen.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace kv {

class CevapPanel;
class QuestionHold;
class ScrollView;
class SoruCevapTabs;
class SoruPanel;
struct ServiceAnswer;

class SoruCevaplaSayfa : public AppScreen {
public:
    SoruCevaplaSayfa();
    ~SoruCevaplaSayfa() override;

    void sahneGeriGit() override;
    void pickerHide() override;
    void pickerReturn() override;
    void returnFunc() override;
    void sesKayitReturn(const std::string& fileName, double seconds, const std::string& extension) override;

    [[nodiscard]] bool keepWhenHidden() const override { return !m_discardOnHide; }
    [[nodiscard]] bool isTaken() const { return m_taken; }
    [[nodiscard]] bool isEdit() const { return m_edit; }

protected:
    void onCreate(Group& view, const nlohmann::json& params) override;
    void onWillShow(const nlohmann::json& params) override;
    void onDidShow(const nlohmann::json& params) override;
    void onWillHide() override;
    void onDidHide() override;
    void onDestroy() override;
    void backKeyAction() override;

private:
    void readParameters(const nlohmann::json& params);
    void buildPanels(Group& view, double tabsBottom);
    void tabPressed(bool cevap);
    void confirmTake();
    void onTakeAnswer(const ServiceAnswer& answer);
    void showAnswerPanel(bool on);
    void vazgecBtnEvent();
    void leave();
    void leaveTo(const std::string& screen);
    void zoomSayfaGit(const std::string& path);

    nlohmann::json m_params = nlohmann::json::object();
    bool m_edit = false;
    bool m_taken = false;
    bool m_discardOnHide = false;
    bool m_leaving = false; // a confirmation or a give-back is under way
    std::string m_originalDosyaAdi;

    std::unique_ptr<QuestionHold> m_hold;
    SoruCevapTabs* m_tabs = nullptr;
    ScrollView* m_soruScroll = nullptr;
    ScrollView* m_cevapScroll = nullptr;
    std::unique_ptr<SoruPanel> m_soruPanel;
    std::unique_ptr<CevapPanel> m_cevapPanel;
    double m_panelLeft = 0;
    double m_panelWidth = 0;
};

} // namespace kv
