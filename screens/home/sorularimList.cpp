/*
 * Shows the student's own questions as a paged list that can be narrowed by lecture and topic.
 * onCreate fixes the kind of list, builds the two boxes and the PagedList, then asks for the
 * lectures and the first page. The list calls back into requestPage for data and makeRow for
 * cards. A picker's choice comes back through pickerReturn, which renews the pair m_filterLecture
 * and m_filterTopic and restarts the listing. m_leaveForGood decides, when the screen hides,
 * whether it stays in memory or stops paging.
 */
#include "screens/home/sorularimList.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "app/serviceAccess.h"
#include "app/serviceRequest.h"
#include "app/userActions.h"
#include "platform/display/shapes.h"
#include "platform/platform.h"
#include "platform/widget/pressable.h"
#include "screens/home/topicBoxText.h"
#include "ui/headerBar.h"
#include "ui/loadingSpinner.h"
#include "ui/pagedList.h"
#include "ui/palette.h"
#include "ui/pickerDialog.h"
#include "ui/typography.h"

namespace kv {

namespace {
constexpr double kBoxHeight = 70;
constexpr double kBoxGap = 16;
constexpr double kBoxTopGap = 20;
constexpr double kListGap = 20;
const Color kBoxBorder = Color::rgb255(200, 202, 206);
constexpr const char* kAllLectures = "Tüm Dersler";
constexpr const char* kAllTopics = "Tüm Konular";
} // namespace

SorularimList::SorularimList() : AppScreen("") {}

SorularimList::~SorularimList()
{
    stopForGood();
}

void SorularimList::SelectionBox::show(const std::string& choice) const
{
    setFittedText(*text, choice, fit);
}

// The spinner and the arrow share one spot in the box, so showing one hides the other. Both
// pointers are null until buildBox has filled the box.
void SorularimList::SelectionBox::setLoading(bool on)
{
    if (spinner)
        spinner->setVisible(on);
    if (arrow)
        arrow->setVisible(!on);
}

void SorularimList::onCreate(Group& view, const nlohmann::json& /*params*/)
{
    // Copied once, so that later pages keep asking for the same kind even if the global changes.
    // Every value but "waiting" counts as answered.
    m_kind = globalVars().sayfaTipi;
    m_answered = m_kind != "waiting";
    logScreenName(m_answered ? "/cevaplanmisSorular" : "/cevapBekleyenSorular");

    HeaderBarOptions header;
    header.withCard = false;
    header.onBack = [this] { geriBtnReleased(); };
    const HeaderBarParts parts = buildHeaderBar(view, std::move(header));

    const auto& stage = *platform().stage;
    const Rect area = stage.actualContentArea();
    const double width = stage.contentWidth() / 1.1;
    const double left = (stage.contentWidth() - width) / 2;
    double top = area.y + parts.height;

    const double boxTop = top + kBoxTopGap;
    // With a content width of 660 the pair is 600 wide and starts at 30; each box gets (600 - 16)
    // / 2 = 292, so the second starts at 338 and ends at 630.
    const double boxWidth = (width - kBoxGap) / 2;
    m_lectureBox = buildBox(view, "dersSecBtn", kAllLectures, left, boxTop, boxWidth);
    m_topicBox = buildBox(view, "konuSecBtn", kAllTopics, left + boxWidth + kBoxGap, boxTop, boxWidth);
    m_lectureBox.setLoading(true);
    m_topicBox.setLoading(false);
    // The list moves down only when the boxes show. With the header ending at 100 the boxes stand
    // at 120, top becomes 190 and the list starts at 210. On the waiting list top stays 100 and
    // the list starts at 120. The boxes are built there too, only hidden, so the answer handlers
    // can write to them without a check.
    if (m_answered)
        top = boxTop + kBoxHeight;
    else {
        m_lectureBox.group->setVisible(false);
        m_topicBox.group->setVisible(false);
    }

    PagedListSpec setup;
    setup.area = {0, top + kListGap, stage.contentWidth(), area.y + area.height - top - kListGap};
    setup.emptyMessageY = top + kListGap + 20;
    setup.requestPage = [this](int start) { requestPage(start); };
    setup.makeRow = [this](Group& content, const nlohmann::json& q) { return makeRow(content, q); };
    setup.mayAddRows = [this] { return m_active; };
    setup.mayTakeThumbnail = [this] { return isCurrent(); };
    setup.mayShowThumbnail = [this] { return m_active; };
    setup.scrollToTopAfterRow = true;
    // makeRow and the page answers reach through m_list, so it must be assigned before
    // startListing asks for the first page.
    m_list = std::make_unique<PagedList>(view, setup);

    requestLectures();
    platform().natives->setActivityIndicator(true);
    // Kept behind the detail screen the list goes on paging: it stops only when left for good.
    m_list->startListing();
}

SorularimList::SelectionBox SorularimList::buildBox(Group& view, const std::string& id, const std::string& text,
                                                    double x, double y, double w)
{
    SelectionBox box;
    PressableSpec press;
    press.id = id;
    press.onRelease = [this, id](const TouchEvent&) {
        if (id == "dersSecBtn")
            dersSecBtnEvent();
        else
            konuSecBtnEvent();
    };
    auto* group = view.add<Pressable>(std::move(press));
    group->setPosition(x, y);
    auto* frame = group->add<RectShape>(w, kBoxHeight);
    frame->setAnchor(0, 0);
    frame->setFill(palette::kWhite);
    frame->setStroke(kBoxBorder, 2);
    TextStyle style{typography::kRegular, typography::kSmall, palette::kChoiceText, TextAlign::Left};
    box.text = group->add<TextObject>(text, style);
    // In a box 292 wide the text may take 220, from 18 to 238; the arrow, 32 wide around 262,
    // begins at 246.
    box.fit = {.maxWidth = w - 72, .designSize = style.size}; // from the text's left to the arrow's
    box.text->setId(id == "dersSecBtn" ? "dersSecText" : "konuSecText");
    box.text->setAnchor(0, 0.5);
    box.text->setPosition(18, kBoxHeight / 2);
    box.arrow = group->add<ImageObject>("images/sorularimSayfa/okicon.png", 32, 20);
    box.arrow->setPosition(w - 30, kBoxHeight / 2);
    box.spinner = addLoadingSpinner(*group, w - 30, kBoxHeight / 2, 0.3);
    box.group = group;
    return box;
}

// The answer handler uses this screen, so the request is bound to its life. The box's own spinner
// shows the wait instead of the activity indicator.
void SorularimList::requestLectures()
{
    ServiceRequest::get("question/my/answered/class/lecture/list")
        .withoutIndicator()
        .guardedBy(life())
        .onAnswer([this](const ServiceAnswer& a) { onLectures(a); })
        .onNetworkError([] { networkErrorKont(); })
        .send();
}

// Labels and IDs run in parallel, and index 0 is the entry for everything, with the ID "0". A 404
// gives that entry alone. For instance {"lectureName": "Fizik", "classLectureID": 7} followed by
// an entry without an ID gives the labels "Tüm Dersler", "Fizik" and the IDs "0", 7.
SorularimList::Choices SorularimList::choicesOf(const ServiceAnswer& answer, const std::string& all,
                                                const char* nameKey, const char* idKey)
{
    Choices choices;
    choices.labels.push_back(all);
    choices.IDs.push_back("0");
    if (answer.is404 || !answer.json)
        return choices;
    for (const auto& entry : *answer.json) {
        // An entry without an ID is left out whole, so the two lists keep the same length. The ID
        // stays the JSON value that came, number or string; pickerReturn turns it into text.
        const nlohmann::json* id = field(entry, idKey);
        if (!entry.is_object() || !id)
            continue;
        choices.labels.push_back(textOf(entry, nameKey));
        choices.IDs.push_back(*id);
    }
    return choices;
}

void SorularimList::onLectures(const ServiceAnswer& answer)
{
    // "404" is the service's empty list: the student has no answered lecture yet.
    if (!answer.is404 && !(answer.json && answer.json->is_array())) {
        consoleLine("sorularimList: ders listesi okunamadı");
        return;
    }
    m_lectures = choicesOf(answer, kAllLectures, "lectureName", "classLectureID");
    m_lecturesArrived = true;
    m_lectureBox.setLoading(false);
    m_lectureBox.show(kAllLectures);
}

void SorularimList::requestTopics(const std::string& lectureID)
{
    m_topicBox.setLoading(true);
    ServiceRequest::get("question/my/answered/class/lecture/" + lectureID + "/category/list")
        .withoutIndicator()
        .guardedBy(life())
        .onAnswer([this](const ServiceAnswer& a) { onTopics(a); })
        .onNetworkError([] { networkErrorKont(); })
        .send();
}

void SorularimList::onTopics(const ServiceAnswer& answer)
{
    if (!answer.is404 && !(answer.json && answer.json->is_array())) {
        consoleLine("sorularimList: konu listesi okunamadı");
        return;
    }
    // The new lecture's topics replace the old ones, and the label returns to all topics to match
    // the topic filter, which pickerReturn sets to "0" when a lecture is chosen.
    m_topics = choicesOf(answer, kAllTopics, "name", "catID");
    m_topicBox.setLoading(false);
    m_topicBox.show(kAllTopics);
}

void SorularimList::dersSecBtnEvent()
{
    addAction("dersSecBtn");
    // No labels means the lectures have not arrived, and the tap is only recorded; one label means
    // just the entry for all lectures, and the alert shows; from two on there is something to
    // pick.
    if (m_lectures.labels.size() > 1) {
        if (!isOverlayOpen()) {
            m_pickerKind = PickerKind::Lecture;
            openPicker(m_lectures, "Ders Seçin", m_lectureBox.text);
        }
        return;
    }
    if (m_lecturesArrived)
        platform().natives->showAlert("Hata", "Gösterilecek Ders Bulunamadı.", {"Tamam"});
}

void SorularimList::konuSecBtnEvent()
{
    addAction("konuSecBtn");
    m_pickerKind = PickerKind::Topic;
    if (m_topics.labels.size() > 1 && !isOverlayOpen()) {
        openPicker(m_topics, "Konu Seçin", m_topicBox.text);
        return;
    }
    if (m_topics.labels.size() > 1)
        return;
    // The box's label serves as state: it reads kAllLectures until a lecture is picked, and that
    // chooses between the two messages.
    if (m_lectureBox.text->text() == kAllLectures)
        platform().natives->showAlert("Uyarı", "Önce ders seçmeniz gerekmektedir.", {"Tamam"});
    else
        platform().natives->showAlert("Uyarı", "Gösterilecek konu bulunamadı.", {"Tamam"});
}

void SorularimList::openPicker(const Choices& choices, const std::string& title, TextObject* target)
{
    // Held until pickerReturn, so that a tap on either box meanwhile opens no second picker.
    setOverlayOpen(true);
    PickerRequest request;
    request.labels = choices.labels;
    request.IDs = choices.IDs;
    request.title = title;
    request.textfield = target;
    openPickerDialog(request, 300);
}

void SorularimList::pickerReturn()
{
    auto& vars = globalVars();
    // An empty text means nothing was chosen, and the labels and filters stay as they are. A new
    // lecture drops the topic filter, since the old topic belonged to another lecture: picking
    // lecture 7, then topic 12, lists with 7 and "0", then with 7 and 12.
    if (!vars.pickerSecimText.empty() && vars.pickerSecimHedefText) {
        const std::string chosenID = idText(vars.pickerSecimID);
        if (m_pickerKind == PickerKind::Lecture) {
            m_lectureBox.show(vars.pickerSecimText);
            requestTopics(chosenID);
            startListing(chosenID, "0");
        } else if (m_pickerKind == PickerKind::Topic) {
            m_topicBox.show(topicBoxText(vars.pickerSecimText));
            startListing(m_filterLecture, chosenID);
        }
        m_pickerKind = PickerKind::None;
    }
    // Needed without a choice too, or the boxes would open no picker again.
    clearOverlayOpenLater();
}

void SorularimList::startListing(const std::string& lecture, const std::string& topic)
{
    // Stored before the listing restarts, because requestPage reads the filter for the first page
    // and for those that follow.
    m_filterLecture = lecture;
    m_filterTopic = topic;
    platform().natives->setActivityIndicator(true);
    m_list->startListing();
}

void SorularimList::requestPage(int start)
{
    // onWillHide clears this, so a page requested while the screen is hidden turns it on again.
    m_active = true;
    // Asks for up to 20 questions from start on. A network error goes to the list as a failed
    // answer, so the list learns that the page it asked for will not come.
    ServiceRequest::post("question/my/list", {{"start", std::to_string(start)},
                                              {"length", "20"},
                                              {"classLectureID", m_filterLecture},
                                              {"catID", m_filterTopic},
                                              {"dataRequest", m_kind}})
        .withoutIndicator()
        .guardedBy(life())
        .onAnswer([this](const ServiceAnswer& a) { m_list->onPageAnswer(a); })
        .onNetworkError([this] { m_list->onPageAnswer(ServiceAnswer::failed()); })
        .send();
}

QuestionRowCard* SorularimList::makeRow(Group& content, const nlohmann::json& question)
{
    const std::string status = textOf(question, "status");
    const nlohmann::json& category = objectOf(question, "category");
    QuestionRowSpec row;
    row.lecture = objectOf(question, "lecture");
    row.text = field(category, "name") ? textOf(category, "name") : std::string("Sorunuz Yanıt Bekliyor.");
    // With another status agoText stays empty.
    if (status == "waiting" || status == "solving")
        row.agoText = textOf(question, "createdDateAgo");
    else if (status == "answered")
        row.agoText = textOf(objectOf(question, "answer"), "answeredDateAgo");
    row.scrollView = &m_list->scrollView();
    // The row keeps its answer record as one shared record: the detail rates this very record, so the
    // row opened again shows the new face without a reload.
    auto answer = std::make_shared<nlohmann::json>(objectOf(question, "answer"));
    // The handler holds its own copy of the question, because a tap can come long after the page's
    // JSON is gone.
    row.onOpen = [this, question, answer] { openRow(question, answer); };
    return content.add<QuestionRowCard>(row);
}

void SorularimList::openRow(const nlohmann::json& question, const std::shared_ptr<nlohmann::json>& answer)
{
    addAction("soruDetayGit");
    // Must come before gotoScreen: keepWhenHidden and onWillHide read it to keep this screen
    // behind the detail.
    m_leaveForGood = false;
    nlohmann::json params = nlohmann::json::object();
    for (const char* key : {"file", "content", "createdDateAgo", "status", "questionID", "category", "lecture"})
        if (const nlohmann::json* value = field(question, key))
            params[key] = *value;
    params["studentName"] = textOf(objectOf(question, "studentData"), "name");
    if (textOf(question, "status") == "answered" && field(question, "answer")) {
        // The parameters carry a copy of the answer as it is now, while the global hands over the
        // shared record itself, so a change made there is seen by this row.
        params["answer"] = *answer;
        globalVars().soruDetayCevap = answer;
    }
    platform().screens->gotoScreen("soruDetaySayfa", {Effect::SlideFromRight, 400, params});
}

void SorularimList::sahneGeriGit()
{
    m_leaveForGood = true;
    platform().screens->gotoScreen("homePage", {Effect::SlideFromLeft, 400, nlohmann::json::object()});
}

void SorularimList::onWillShow(const nlohmann::json& /*params*/)
{
    // Back from the detail screen: the next departure is for good unless another row is opened.
    m_leaveForGood = true;
}

void SorularimList::onWillHide()
{
    globals().pushNotificationData = nlohmann::json::object();
    m_active = false;
    // Only openRow turns the flag off; then the paging goes on for the return.
    if (m_leaveForGood)
        stopForGood();
}

void SorularimList::onDestroy()
{
    stopForGood();
}

void SorularimList::stopForGood()
{
    // Null if the screen goes before onCreate has built the list. onWillHide, onDestroy and the
    // destructor all come here, so the stop can run more than once.
    if (m_list)
        m_list->stopPaging();
}

} // namespace kv
