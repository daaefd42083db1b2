#pragma once
// sorularimListOgretmen: the teacher's two question lists on the shared paged list, chosen by sayfaTipi
// of globalVars:
//   - "poll", the pool: the questions that wait or are being answered in the teacher's lectures. Every
//     3000 ms while it is shown it asks question/list/check for the listed rows, recolours their status
//     lights and fades out the rows that are no longer open; pulling the list down reloads it. A row
//     opens the answering screen.
//   - "solved", the teacher's answers, narrowed by one topic box. A row opens the question detail once
//     the answer's file is there.
// The screen stays in memory behind the answering and detail screens (a row tap), which come back with
// the parameter sahneReset (true after an edited answer, false after a new one): the list then reloads.

#include "ui/appScreen.h"

#include "app/formEncoding.h"
#include "platform/core/scheduler.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class ImageObject;
class PagedList;
class PullToReload;
class QuestionRowCard;
class SpriteObject;
class TextObject;
struct ListRow;
struct ServiceAnswer;

class SorularimListOgretmen : public AppScreen {
public:
    static constexpr double kCheckMs = 3000;
    static constexpr double kFadeOutMs = 150;
    static constexpr double kMoveUpMs = 200;

    SorularimListOgretmen();
    ~SorularimListOgretmen() override;

    void sahneGeriGit() override;
    void pickerReturn() override;
    [[nodiscard]] bool keepWhenHidden() const override { return !m_leaveForGood; }

    [[nodiscard]] bool isPool() const { return globalVarsSayfaTipi() == "poll"; }
    [[nodiscard]] PagedList& list() { return *m_list; }
    // The status check's answer (the benchmark hands it one directly).
    void onCheck(const ServiceAnswer& answer);
    // The body of the next status check: questions=<listed ids in list order, joined by ",">.
    [[nodiscard]] std::string checkedQuestions() const;

protected:
    void onCreate(Group& view, const nlohmann::json& params) override;
    void onWillShow(const nlohmann::json& params) override;
    void onDidShow(const nlohmann::json& params) override;
    void onWillHide() override;
    void onDestroy() override;

private:
    [[nodiscard]] static std::string globalVarsSayfaTipi();
    void buildTopicBox(Group& view, double top);
    void requestTopics();
    void onTopics(const ServiceAnswer& answer);
    void konuSecBtn();
    QuestionRowCard* makeRow(Group& content, const nlohmann::json& record);
    void openRow(const nlohmann::json& record);
    void sendPage(int start);
    void reload();
    void scheduleCheck();
    void sendCheck();
    void applyStatus(ListRow& row, const nlohmann::json& element);
    void fadeOutRow(const ListRow* row);
    void removeFaded();
    void stopPaging();

    enum class Filter { First, Next, Topic, Reload, ReloadAnswered };
    [[nodiscard]] FormFields pageBody(int start, Filter filter) const;

    std::unique_ptr<PagedList> m_list;
    std::unique_ptr<PullToReload> m_pull;
    Group* m_topicBox = nullptr;
    TextObject* m_topicText = nullptr;
    SpriteObject* m_topicSpinner = nullptr;
    ImageObject* m_topicArrow = nullptr;
    std::vector<std::string> m_topicLabels;
    nlohmann::json m_topicIDs = nlohmann::json::array();
    nlohmann::json m_currentTopic = "0";
    std::string m_rememberedLecture, m_rememberedTopic;
    bool m_pickerOpen = false;
    bool m_pickerIsTopic = false;
    bool m_shown = false;
    bool m_thumbnailsEnabled = true;
    bool m_leaveForGood = true;
    bool m_resetToAnswered = false;
    Filter m_nextFilter = Filter::Next;
    TimerHandle m_check;
    std::vector<const ListRow*> m_fading; // fading out
    std::vector<const ListRow*> m_faded;  // faded out, to be removed after this frame
};

} // namespace kv
