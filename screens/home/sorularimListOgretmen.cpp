/*
 * Shows a teacher's questions as a paged list and keeps the pool's rows in step with the server.
 * PagedList calls back into sendPage() for data and makeRow() for cards; m_nextFilter tells
 * sendPage() which body a list starting at 0 needs. In the pool onDidShow() starts a loop of
 * scheduleCheck(), sendCheck() and onCheck(), and from there applyStatus(), fadeOutRow() and
 * removeFaded(). m_leaveForGood decides on hiding whether the screen is kept or wound up. Answers
 * and delayed steps are tied to life(), so they do not run on a destroyed screen.
 */
#include "screens/home/sorularimListOgretmen.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "app/serviceAccess.h"
#include "app/serviceRequest.h"
#include "platform/display/textFit.h"
#include "platform/display/tween.h"
#include "platform/platform.h"
#include "platform/widget/pressable.h"
#include "platform/widget/scrollView.h"
#include "screens/home/topicBoxText.h"
#include "ui/headerBar.h"
#include "ui/loadingSpinner.h"
#include "ui/pagedList.h"
#include "ui/pickerDialog.h"
#include "ui/pullToReload.h"
#include "ui/typography.h"

#include <unordered_map>
#include <utility>

namespace kv {

namespace {

constexpr double kListTop = 130;
constexpr double kTopicBoxHeight = 90;
constexpr double kPullIconAbove = 80;
constexpr double kStatusTextSize = 24;
constexpr double kStatusY = 45;
constexpr double kStatusRightInset = 60; // the light sits right of the status text

constexpr double kTopicTextSize = 30;
constexpr double kTopicTextLeft = 30;
constexpr double kTopicArrowRoom = 70; // the arrow or the spinner at the box's right end

// The topic box's text keeps to one line left of its arrow.
TextFit topicFit()
{
    // This must stay the same width that buildTopicBox() gives the box. With a content width of
    // 660 the box is 600 wide and the text gets 600 - 30 - 70 = 500.
    const double boxWidth = platform().stage->contentWidth() / 1.1;
    return {.maxWidth = boxWidth - kTopicTextLeft - kTopicArrowRoom, .designSize = kTopicTextSize};
}

// The status text takes one line between the placeholder and its light.
TextFit statusFit(const QuestionRowCard& card)
{
    // makeRow() sets the text's right edge 60 in from the card's edge, so this is what remains
    // between there and textLeft(). A card 600 wide with textLeft() at 150 leaves 390.
    return {.maxWidth = card.cardWidth() - kStatusRightInset - card.textLeft(), .designSize = kStatusTextSize};
}
constexpr const char* kAllTopics = "Tüm Konular";
const Color kStatusGrey = Color::rgb255(110, 112, 116);

// A null result means the status has no light, so callers test it or pass a status known to have
// one.
const char* lightFor(const std::string& status)
{
    if (status == "waiting" || status == "answered")
        return "images/statusYesil.png";
    if (status == "solving")
        return "images/statusTuruncu.png";
    return nullptr;
}

// "answered" is in lightFor() too: makeRow() lights such a row, while applyStatus() fades it out.
bool isClosed(const std::string& status)
{
    return status == "answered" || status == "deleted" || status == "declined";
}

// Each row keeps its status text and light as children with these ids, so a check can reach them.
std::string statusTextId(const nlohmann::json& record)
{
    return "durum-" + textOf(record, "questionID");
}

std::string lightId(const nlohmann::json& record)
{
    return "durumIsik-" + textOf(record, "questionID");
}

} // namespace

// Read from globalVars on each call rather than stored, so isPool() follows at once when reload()
// turns sayfaTipi into "solved".
std::string SorularimListOgretmen::globalVarsSayfaTipi()
{
    return globalVars().sayfaTipi;
}

SorularimListOgretmen::SorularimListOgretmen() : AppScreen("") {}

SorularimListOgretmen::~SorularimListOgretmen()
{
    m_check.cancel();
    stopPaging();
}

// The topic box and the list are built before the requests go out, since the answers work on both.
// m_pull comes after m_list because it takes the list's scroll view.
void SorularimListOgretmen::onCreate(Group& view, const nlohmann::json& /*params*/)
{
    const bool pool = isPool();
    logScreenName(pool ? "/cozumBekleyenSorular" : "/cevapladigimSorular");
    HeaderBarOptions header;
    header.onBack = [this] { geriBtnReleased(); };
    header.withCard = false;
    buildHeaderBar(view, std::move(header));

    const Rect area = platform().stage->actualContentArea();
    // The list starts at 130 in the pool and at 130 + 90 + 20 = 240 under the topic box.
    const double listTop = pool ? kListTop : kListTop + kTopicBoxHeight + 20;
    buildTopicBox(view, kListTop);
    // The box is built for the pool too and just hidden, so onTopics() can use its text and arrow
    // without asking which list is shown.
    m_topicBox->setVisible(!pool);

    PagedListSpec setup;
    // The height runs from listTop to the bottom of the content area: with y 0, height 1000 and
    // listTop 240 it is 760.
    setup.area = {area.x, listTop, area.width, area.y + area.height - listTop};
    setup.emptyMessageY = listTop + 30;
    setup.keepInFlightOn404 = true;
    setup.requestPage = [this](int start) { sendPage(start); };
    setup.makeRow = [this](Group& content, const nlohmann::json& record) { return makeRow(content, record); };
    setup.mayAddRows = [this] { return isCurrent(); };
    setup.mayTakeThumbnail = [this] { return m_thumbnailsEnabled; };
    if (pool)
        setup.onScroll = [this](const TouchEvent& e) {
            if (m_pull)
                m_pull->onScroll(e);
        };
    // Only while shown: a page asked for behind another screen would be answered with no rows added.
    // The check goes on while the screen is kept behind the answering and detail screens, and ends only
    // when it is left for good.
    setup.mayPage = [this] { return m_shown; };
    // The list exists before m_pull does, which is why onScroll above tests m_pull.
    m_list = std::make_unique<PagedList>(view, setup);
    if (pool)
        m_pull = std::make_unique<PullToReload>(m_list->scrollView(), kPullIconAbove, [this] { reload(); });

    requestTopics();
    // sendPage() reads this for start 0, so it has to be set before the listing starts; the
    // field's initial value is Next.
    m_nextFilter = Filter::First;
    m_list->startListing();
    platform().natives->setActivityIndicator(true);
}

// The box is centred: with a content width of 660 it is 600 wide and starts at x 30. Spinner and
// arrow share one place; the arrow stays hidden until onTopics() takes the spinner away.
void SorularimListOgretmen::buildTopicBox(Group& view, double top)
{
    const Stage& stage = *platform().stage;
    const double width = stage.contentWidth() / 1.1;
    PressableSpec press;
    press.id = "konuSecBtn";
    press.onRelease = [this](const TouchEvent&) { konuSecBtn(); };
    m_topicBox = view.add<Pressable>(std::move(press));
    m_topicBox->setPosition((stage.contentWidth() - width) / 2, top);
    auto* box = m_topicBox->add<RectShape>(width, kTopicBoxHeight);
    box->setAnchor(0, 0);
    box->setCornerRadius(6);
    m_topicText = m_topicBox->add<TextObject>(
        kAllTopics, TextStyle{typography::kRegular, kTopicTextSize, Color{0, 0, 0, 1}, TextAlign::Left});
    m_topicText->setAnchor(0, 0.5);
    m_topicText->setPosition(kTopicTextLeft, kTopicBoxHeight / 2);
    m_topicSpinner = addLoadingSpinner(*m_topicBox, width - 40, kTopicBoxHeight / 2, 0.3);
    m_topicArrow = m_topicBox->add<ImageObject>("images/sorularimSayfa/okicon.png", 32, 20);
    m_topicArrow->setPosition(width - 40, kTopicBoxHeight / 2);
    m_topicArrow->setVisible(false);
}

void SorularimListOgretmen::requestTopics()
{
    ServiceRequest::get("question/my/answered/class/lecture/" + globals().classLectureIDString + "/category/list")
        .withoutIndicator()
        .guardedBy(life())
        .onAnswer([this](const ServiceAnswer& a) { onTopics(a); })
        .onNetworkError([] { networkErrorKont(); })
        .send();
}

// Labels and IDs are parallel: a topic without catID is left out of both, so an index means the
// same topic in each. A topic A with catID 5 followed by a topic B without one gives the labels
// "Tüm Konular", A and the IDs "0", 5. A 404 or an answer that is no array changes nothing.
void SorularimListOgretmen::onTopics(const ServiceAnswer& answer)
{
    if (answer.is404 || !answer.json || !answer.json->is_array())
        return;
    if (m_topicSpinner) {
        m_topicSpinner->removeSelf();
        m_topicSpinner = nullptr;
    }
    m_topicArrow->setVisible(true);
    m_topicLabels = {kAllTopics};
    // The ID "0" goes with the entry for all topics and equals the starting value of
    // m_currentTopic.
    m_topicIDs = nlohmann::json::array({"0"});
    for (const auto& topic : *answer.json) {
        const nlohmann::json* id = field(topic, "catID");
        if (!id)
            continue;
        m_topicLabels.push_back(textOf(topic, "name"));
        m_topicIDs.push_back(*id);
    }
    setFittedText(*m_topicText, kAllTopics, topicFit());
}

void SorularimListOgretmen::konuSecBtn()
{
    addAction("konuSecBtn");
    m_pickerIsTopic = true;
    // No label means the topics have not arrived, one means there is just the entry for all
    // topics; neither gives a choice. m_pickerOpen keeps a second tap from opening another dialog.
    if (m_topicLabels.size() <= 1 || m_pickerOpen)
        return;
    m_pickerOpen = true;
    PickerRequest request;
    request.labels = m_topicLabels;
    request.IDs = m_topicIDs;
    request.title = "Konu Seçin";
    request.textfield = m_topicText;
    openPickerDialog(request, 300);
}

// Takes the picker's result from globalVars. An empty text means nothing was chosen: the list
// stays as it is and the indicator goes off.
void SorularimListOgretmen::pickerReturn()
{
    const auto& vars = globalVars();
    if (vars.pickerSecimText.empty()) {
        platform().natives->setActivityIndicator(false);
    } else if (m_pickerIsTopic) {
        setFittedText(*m_topicText, topicBoxText(vars.pickerSecimText), topicFit());
        m_currentTopic = vars.pickerSecimID;
        m_list->scrollView().scrollToTop(100);
        m_nextFilter = Filter::Topic;
        m_list->clear();
        // Both vectors point at rows of the list just cleared, so they are emptied along with it.
        m_fading.clear();
        m_faded.clear();
        platform().natives->setActivityIndicator(true);
        m_list->sendPage(0);
        // Kept for a later ReloadAnswered, which asks for this lecture and topic again even if the
        // global lecture has changed by then.
        m_rememberedLecture = globals().classLectureIDString;
        m_rememberedTopic = idText(m_currentTopic);
    }
    m_pickerIsTopic = false;
    // The flag falls after pickerTime rather than at once, so the box does not open a new dialog
    // in that time.
    platform().scheduler.after(globalVars().pickerTime, life().whileAlive([this] { m_pickerOpen = false; }));
}

// Builds the form for one page of 20. A "poll" body has just start, length and dataRequest;
// another kind also names lecture and topic. With sayfaTipi "solved", choosing topic 7 in lecture
// 3 gives start=0, length=20, classLectureID=3, catID=7, dataRequest=solved.
FormFields SorularimListOgretmen::pageBody(int start, Filter filter) const
{
    const std::string kind = globalVars().sayfaTipi;
    FormFields body{{"start", std::to_string(start)}, {"length", "20"}};
    if (kind != "poll") {
        std::string lecture = "0", topic = "0";
        switch (filter) {
        case Filter::First:
        case Filter::Reload:
            break;
        case Filter::Next:
        case Filter::Topic:
            lecture = globals().classLectureIDString;
            topic = idText(m_currentTopic);
            break;
        case Filter::ReloadAnswered:
            lecture = m_rememberedLecture;
            topic = m_rememberedTopic;
            break;
        }
        body.emplace_back("classLectureID", lecture);
        body.emplace_back("catID", topic);
    }
    body.emplace_back("dataRequest", kind);
    return body;
}

// m_nextFilter counts at start 0 and is not reset afterwards, so code that begins the list anew
// must set it first; a later start uses Next. A network failure reaches the list as a failed
// answer, on the same path as a real one.
void SorularimListOgretmen::sendPage(int start)
{
    // onWillHide() turns thumbnails off; a new page request turns them on again.
    m_thumbnailsEnabled = true;
    const Filter filter = start == 0 ? m_nextFilter : Filter::Next;
    ServiceRequest::post("question/my/list", pageBody(start, filter))
        .withoutIndicator() // the list's answer switches the indicator off itself
        .guardedBy(life())
        .onAnswer([this](const ServiceAnswer& a) { m_list->onPageAnswer(a); })
        .onNetworkError([this] { m_list->onPageAnswer(ServiceAnswer::failed()); })
        .send();
}

QuestionRowCard* SorularimListOgretmen::makeRow(Group& content, const nlohmann::json& record)
{
    const std::string status = textOf(record, "status");
    const nlohmann::json& answer = objectOf(record, "answer");
    QuestionRowSpec setup;
    setup.lecture = objectOf(record, "lecture");
    setup.text = textOf(objectOf(record, "category"), "name");
    // An answered question shows the age of its answer, any other the age of the question.
    setup.agoText = status == "answered" ? textOf(answer, "answeredDateAgo") : textOf(record, "createdDateAgo");
    setup.withArrow = false;
    setup.scrollView = &m_list->scrollView();
    // The tap handler owns a copy, so it does not depend on how long the caller's record lives.
    const nlohmann::json kept = record;
    setup.onOpen = [this, kept] { openRow(kept); };
    auto* card = content.add<QuestionRowCard>(setup);

    const double right = card->cardWidth() - kStatusRightInset;
    const TextFit fit = statusFit(*card);
    auto* text = card->add<TextObject>(textOf(record, "statusText"),
                                       TextStyle{typography::kRegular, kStatusTextSize, kStatusGrey, TextAlign::Right},
                                       fit.maxWidth);
    fitText(*text, fit);
    text->setId(statusTextId(record));
    text->setAnchor(1, 0.5);
    // The anchor is the text's right middle, so a text 30 high ends at 45 + 15 = 60 and the topic
    // below it begins at 66.
    text->setPosition(right, kStatusY);
    // The topic goes under the status line, which would otherwise run into it.
    if (!setup.text.empty())
        card->placeText(kStatusY + text->height() / 2 + 6);
    // A status without a light still gets an image, the green one, which is hidden below.
    // applyStatus() then has an object whose position it can hand to a new light.
    auto* light = card->add<ImageObject>(lightFor(status) ? lightFor(status) : "images/statusYesil.png", 24, 24);
    light->setId(lightId(record));
    light->setPosition(right + 30, 45);
    light->setVisible(lightFor(status) != nullptr);
    return card;
}

// In the answers list a row whose answer has no file yet raises an alert and opens nothing. That
// test comes before m_leaveForGood is lowered, so a refused tap does not mark the screen as one to
// keep.
void SorularimListOgretmen::openRow(const nlohmann::json& record)
{
    addAction("handleButtonEvent");
    const bool pool = isPool();
    const nlohmann::json& answer = objectOf(record, "answer");
    if (!pool && textOf(answer, "file").empty()) {
        platform().natives->showAlert("Uyarı!", "Sorunun cevabı hazırlanıyor lütfen daha sonra tekrar deneyin",
                                      {"Tamam"});
        return;
    }
    // Must be set before gotoScreen(): keepWhenHidden() and onWillHide() read it to keep this
    // screen and its paging.
    m_leaveForGood = false;
    nlohmann::json params = nlohmann::json::object();
    for (const char* key : {"file", "content", "createdDateAgo", "status", "questionID", "classLectureID", "category"})
        params[key] = fieldOr(record, key);
    params["studentName"] = textOf(objectOf(record, "studentData"), "name");
    params["answer"] = fieldOr(record, "answer");
    if (!pool)
        globalVars().soruDetayCevap = std::make_shared<nlohmann::json>(objectOf(record, "answer"));
    platform().screens->gotoScreen(pool ? "soruCevaplaSayfa" : "soruDetaySayfa",
                                   {Effect::SlideFromRight, 400, std::move(params)});
}

void SorularimListOgretmen::sahneGeriGit()
{
    // With the flag up, keepWhenHidden() answers false and onWillHide() stops the paging.
    m_leaveForGood = true;
    platform().screens->gotoScreen("homePageOgretmen", {Effect::SlideFromLeft, 400, nlohmann::json::object()});
}

// Starts the list over from 0, for a pull and for a return with sahneReset. sayfaTipi and the
// filter are set before the request because pageBody() depends on both.
void SorularimListOgretmen::reload()
{
    platform().natives->setActivityIndicator(true);
    m_list->clear();
    m_fading.clear();
    m_faded.clear();
    if (m_resetToAnswered) {
        globalVars().sayfaTipi = "solved";
        m_nextFilter = Filter::ReloadAnswered;
    } else {
        m_nextFilter = Filter::Reload;
    }
    m_list->sendPage(0);
}

void SorularimListOgretmen::onWillShow(const nlohmann::json& params)
{
    globalVars().sayfa = "";
    // Each showing starts with the flag up and openRow() alone lowers it, so leaving by another
    // way does not keep the screen.
    m_leaveForGood = true;
    // The presence of sahneReset triggers the reload and its value picks the filter. Without it
    // the rows stay as they were.
    if (field(params, "sahneReset")) {
        m_resetToAnswered = flagOf(params, "sahneReset");
        reload();
    }
}

void SorularimListOgretmen::onDidShow(const nlohmann::json& /*params*/)
{
    // Goes up before wakePaging(), because the list's mayPage callback reads it.
    m_shown = true;
    m_list->wakePaging();
    if (isPool())
        scheduleCheck();
}

// The timer stops on every hide, but spinner and paging are wound up just when the screen is left
// for good, so a kept screen can carry on when it returns.
void SorularimListOgretmen::onWillHide()
{
    globals().pushNotificationData = nlohmann::json::object();
    m_shown = false;
    m_thumbnailsEnabled = false;
    m_check.cancel();
    if (m_leaveForGood) {
        if (m_topicSpinner) {
            m_topicSpinner->removeSelf();
            m_topicSpinner = nullptr;
        }
        stopPaging();
    }
}

void SorularimListOgretmen::onDestroy()
{
    m_check.cancel();
    stopPaging();
}

// Runs on hiding, in onDestroy() and in the destructor, so it may be called more than once, and
// also when onCreate() has not made m_list.
void SorularimListOgretmen::stopPaging()
{
    if (m_list)
        m_list->stopPaging();
}

// Rows that are still fading are included until removeRows() takes them out. Rows 12 and 15 give
// "12,15"; no rows give an empty string.
std::string SorularimListOgretmen::checkedQuestions() const
{
    std::string ids;
    for (const auto& row : m_list->rows()) {
        if (!ids.empty())
            ids += ",";
        ids += textOf(row->record, "questionID");
    }
    return ids;
}

// Arms a single shot; onCheck() arms the next one. An answer that takes 400 ms thus puts about
// 3400 ms between two checks. Cancelling first keeps at most one timer waiting.
void SorularimListOgretmen::scheduleCheck()
{
    m_check.cancel();
    m_check = platform().scheduler.after(kCheckMs, life().whileAlive([this] { sendCheck(); }));
}

void SorularimListOgretmen::sendCheck()
{
    // Raised here and lowered in onCheck(), for an answer and for a network failure alike.
    m_list->setRequestInFlight(true);
    ServiceRequest::post("question/list/check", {{"questions", checkedQuestions()}})
        .withoutIndicator()
        .guardedBy(life())
        .onAnswer([this](const ServiceAnswer& a) { onCheck(a); })
        .onNetworkError([this] { onCheck(ServiceAnswer::failed()); })
        .send();
}

// The indicator and the in-flight mark are reset before the first return, so no outcome leaves
// them set. After a network failure, a 404 or when the screen is not current, no new check is
// armed here; onDidShow() starts the loop again.
void SorularimListOgretmen::onCheck(const ServiceAnswer& answer)
{
    platform().natives->setActivityIndicator(false);
    m_list->setRequestInFlight(false);
    if (answer.networkError) {
        networkErrorKont();
        return;
    }
    if (answer.is404 || !isCurrent())
        return;
    scheduleCheck();
    const nlohmann::json* data = field(answer.record(), "data");
    if (!data || !data->is_array())
        return;
    // Without elements no row is touched, and the list is told that there are no further pages.
    // The next check is already armed by now.
    if (data->empty()) {
        if (textOf(answer.record(), "recordsFiltered") == "0")
            m_list->emptyMessage().setVisible(true);
        m_list->setMorePages(false);
        return;
    }
    // Rows are matched by identifier: an element naming a question that is not listed changes nothing,
    // and one listed twice is applied twice to the same row (the later status wins).
    std::unordered_map<std::string, std::vector<ListRow*>> byId;
    byId.reserve(m_list->rows().size());
    // The map holds plain pointers to the list's rows. They stay good through the loop below
    // because a fading row is removed in a later scheduler step, not at once.
    for (const auto& row : m_list->rows())
        byId[textOf(row->record, "questionID")].push_back(row.get());
    for (const auto& element : *data) {
        const auto found = byId.find(textOf(element, "questionID"));
        if (found == byId.end())
            continue;
        for (ListRow* row : found->second)
            applyStatus(*row, element);
    }
}

// The text is set before the branches, so a closing row shows its last status while it fades. A
// waiting or solving row returns early and is not faded.
void SorularimListOgretmen::applyStatus(ListRow& row, const nlohmann::json& element)
{
    const std::string status = textOf(element, "status");
    if (auto* text = dynamic_cast<TextObject*>(row.card->findById(statusTextId(row.record))))
        setFittedText(*text, textOf(element, "statusText"), statusFit(*row.card));
    auto* light = dynamic_cast<ImageObject*>(row.card->findById(lightId(row.record)));
    if (status == "waiting" || status == "solving") {
        row.record["status"] = status;
        // The visibility test is for a light that makeRow() hid: it already has the green path, so
        // comparing paths alone would leave it hidden when the status becomes "waiting".
        if (light && (light->path() != lightFor(status) || !light->isVisible())) {
            // The light takes the status colour: green (49, 226, 49) or orange (255, 198, 0), as drawn
            // in the two light images.
            auto* replacement = row.card->add<ImageObject>(lightFor(status), 24, 24);
            // The new light takes over the id, so the next check finds it, and the position, which
            // is read before the old light is removed.
            replacement->setId(lightId(row.record));
            replacement->setPosition(light->x(), light->y());
            light->removeSelf();
        }
        return;
    }
    // "Visible" is the row's own visibility, not whether it is scrolled into view: a closed question
    // further down goes as well.
    if (isClosed(status) && row.card->isEffectivelyVisible())
        fadeOutRow(&row);
}

// When three rows finish together, the first brings m_faded to size 1 and posts removeFaded(); the
// other two just join the vector.
void SorularimListOgretmen::fadeOutRow(const ListRow* row)
{
    // A later check can name a row that is still fading; this keeps it from getting a second tween
    // and a second removal.
    if (std::find(m_fading.begin(), m_fading.end(), row) != m_fading.end())
        return;
    m_fading.push_back(row);
    Tweens::to(row->card, TweenSpec{.alpha = 0.0, .time = kFadeOutMs, .onComplete = life().whileAlive([this, row] {
                                        m_faded.push_back(row);
                                        // The rows of one check fade out together: they go in one move.
                                        if (m_faded.size() == 1)
                                            platform().scheduler.post(life().whileAlive([this] { removeFaded(); }));
                                    })});
}

// The exchange leaves m_faded empty, so the next row to finish posts a new removal. The pointers
// leave m_fading before removeRows() takes the rows away.
void SorularimListOgretmen::removeFaded()
{
    const auto faded = std::exchange(m_faded, {});
    for (const ListRow* row : faded)
        std::erase(m_fading, row);
    m_list->removeRows(faded, kMoveUpMs);
}

} // namespace kv
