#pragma once
// sorularimList: the signed-in student's own questions, page by page, as row cards with the lecture, the
// thumbnail, the topic (or "Sorunuz Yanıt Bekliyor.") and how long ago. sayfaTipi chooses the list:
// "waiting" or "answered"; the answered list is narrowed by a lecture box and a topic box that open the
// picker. A row opens soruDetaySayfa; the list then stays in memory, rows and filter unchanged, until the
// detail screen's back button returns here or the student home discards it.

#include "platform/display/textFit.h"
#include "ui/appScreen.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace kv {

class PagedList;
class QuestionRowCard;
class SpriteObject;
class TextObject;
class ImageObject;
struct ServiceAnswer;

class SorularimList : public AppScreen {
public:
    static constexpr const char* kName = "sorularimList";

    SorularimList();
    ~SorularimList() override;

    void sahneGeriGit() override;
    void pickerReturn() override;
    [[nodiscard]] bool keepWhenHidden() const override { return !m_leaveForGood; }

protected:
    void onCreate(Group& view, const nlohmann::json& params) override;
    void onWillShow(const nlohmann::json& params) override;
    void onWillHide() override;
    void onDestroy() override;

private:
    struct Choices {
        std::vector<std::string> labels;
        nlohmann::json IDs = nlohmann::json::array();
    };
    struct SelectionBox {
        Group* group = nullptr;
        TextObject* text = nullptr;
        ImageObject* arrow = nullptr;
        SpriteObject* spinner = nullptr;
        TextFit fit; // one line left of the arrow
        void setLoading(bool on);
        void show(const std::string& choice) const;
    };
    enum class PickerKind { None, Lecture, Topic };

    SelectionBox buildBox(Group& view, const std::string& id, const std::string& text, double x, double y, double w);
    void requestLectures();
    void onLectures(const ServiceAnswer& answer);
    void requestTopics(const std::string& lectureID);
    void onTopics(const ServiceAnswer& answer);
    static Choices choicesOf(const ServiceAnswer& answer, const std::string& all, const char* nameKey,
                             const char* idKey);
    void dersSecBtnEvent();
    void konuSecBtnEvent();
    void openPicker(const Choices& choices, const std::string& title, TextObject* target);
    void startListing(const std::string& lecture, const std::string& topic);
    void requestPage(int start);
    QuestionRowCard* makeRow(Group& content, const nlohmann::json& question);
    void openRow(const nlohmann::json& question, const std::shared_ptr<nlohmann::json>& answer);
    void stopForGood();

    std::string m_kind; // sayfaTipi when built
    bool m_answered = false;
    std::unique_ptr<PagedList> m_list;
    SelectionBox m_lectureBox, m_topicBox;
    Choices m_lectures, m_topics;
    bool m_lecturesArrived = false;
    PickerKind m_pickerKind = PickerKind::None;
    std::string m_filterLecture = "0", m_filterTopic = "0";
    bool m_active = false;
    bool m_leaveForGood = true;
};

} // namespace kv
