/*
 * Runs the answering screen: a question panel and an answer panel lie side by side, one panel
 * width apart, and slide together when a tab is pressed. onCreate stores the parameters, builds
 * both panels and starts the hold; a new answer then waits behind confirmTake until the service
 * grants the question, while an edit counts as taken at once. m_taken decides both whether the
 * answer tab opens without asking and whether leaving needs a confirmation. leaveTo and a sent
 * answer set m_discardOnHide, the flag behind keepWhenHidden; the preview and the voice dialog
 * clear it so that the screen outlives them.
 */
#include "screens/questions/soruCevaplaSayfa.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "app/serviceAccess.h"
#include "app/serviceAnswer.h"
#include "platform/display/tween.h"
#include "platform/native/nativeField.h"
#include "platform/platform.h"
#include "platform/widget/scrollView.h"
#include "screens/questions/cevapPanel.h"
#include "screens/questions/questionHold.h"
#include "screens/questions/soruPanel.h"
#include "ui/headerBar.h"
#include "ui/imageViewer.h"
#include "ui/soruCevapTabs.h"
#include "ui/textFieldRules.h"

#include <filesystem>

namespace kv {

namespace {

constexpr double kPanelsTop = 200;
constexpr double kSlideMs = 250;
constexpr const char* kPool = "sorularimListOgretmen";
constexpr const char* kDetail = "soruDetaySayfa";
constexpr const char* kPreview = "questionImageShowcase";

// The answer media record shared with the detail screen and the preview (edit mode), or the panel's own.
std::shared_ptr<nlohmann::json> mediaRecord(bool edit, const nlohmann::json& params)
{
    // A new answer gets an empty object of its own, so nothing written through it lands in the
    // global record.
    if (!edit)
        return std::make_shared<nlohmann::json>(nlohmann::json::object());
    auto& shared = globalVars().cevapResimBilgi;
    // A record that already exists wins over the parameter, which only seeds the first one;
    // changes made through the shared pointer therefore survive a rebuild of the screen.
    if (!shared)
        shared = std::make_shared<nlohmann::json>(objectOf(params, "cevapResimBilgi"));
    return shared;
}

} // namespace

SoruCevaplaSayfa::SoruCevaplaSayfa() : AppScreen("/soruCevapla") {}

// Defined here because the unique_ptr members need the complete panel and hold types, which the
// header only declares.
SoruCevaplaSayfa::~SoruCevaplaSayfa() = default;

void SoruCevaplaSayfa::readParameters(const nlohmann::json& params)
{
    auto& stored = globalVars().soruCevaplaSayfaParametreleri;
    // A non-empty object replaces the stored set whole, without merging; null or {} leaves the
    // last set in use.
    if (params.is_object() && !params.empty())
        stored = params;
    m_params = stored.is_object() ? stored : nlohmann::json::object();
    m_edit = flagOf(m_params, "edit");
    if (const nlohmann::json* answer = field(m_params, "answer"); answer && answer->is_object()) {
        const nlohmann::json& like = objectOf(*answer, "like");
        if (const nlohmann::json* smile = field(like, "smileID"))
            globalVars().secilenSmileyID = *smile;
        if (const nlohmann::json* id = field(*answer, "answerID"))
            globalVars().secilenCevapID = *id;
    }
}

void SoruCevaplaSayfa::onCreate(Group& view, const nlohmann::json& params)
{
    readParameters(params);
    m_taken = m_edit;

    // A tap anywhere closes the keyboard (the panels' own controls take their touches first).
    addFocusClearingBackground(view, [this] {
        if (m_cevapPanel)
            m_cevapPanel->clearKeyboard();
    });
    HeaderBarOptions header;
    header.onBack = [this] { geriBtnReleased(); };
    header.withCard = false;
    const HeaderBarParts parts = buildHeaderBar(view, std::move(header));

    const Rect area = platform().stage->actualContentArea();
    m_tabs = view.add<SoruCevapTabs>([this](SoruCevapTabs::Tab tab) { tabPressed(tab == SoruCevapTabs::Tab::Cevap); });
    m_tabs->setPosition(area.x, parts.height);
    buildPanels(view, parts.height + m_tabs->tabHeight());

    m_hold = std::make_unique<QuestionHold>(idOf(m_params, "questionID"));
    m_hold->startKeepAlive();

    // Has to come after buildPanels: mediaRecord fills cevapResimBilgi there, and the next line
    // dereferences it. The panels are put straight into their end positions, without a slide.
    if (m_edit) {
        // Remembered so that leave() can put the file name back when the edit is abandoned.
        m_originalDosyaAdi = textOf(*globalVars().cevapResimBilgi, "dosyaAdi");
        m_tabs->select(SoruCevapTabs::Tab::Cevap);
        m_cevapScroll->setX(m_panelLeft);
        m_soruScroll->setX(m_panelLeft - m_panelWidth);
        // The question panel now lies one width to the left; it stays transparent until onDidShow,
        // so it cannot be seen while the screen is coming in.
        m_soruScroll->setAlpha(0);
        m_cevapPanel->mediaRefresh();
    }
}

// Creates the two scroll views first, since each panel builds its content inside one of them. The
// panels talk back only through the callbacks set here.
void SoruCevaplaSayfa::buildPanels(Group& view, double /*tabsBottom*/)
{
    const Rect area = platform().stage->actualContentArea();
    m_panelLeft = area.x;
    m_panelWidth = area.width;
    ScrollViewSpec scroll;
    scroll.width = area.width;
    // From the panels' top to the bottom of the content area: with y = -40 and height 1200 the
    // bottom is 1160 and the panels are 960 high.
    scroll.height = area.y + area.height - kPanelsTop;
    m_soruScroll = view.add<ScrollView>(scroll);
    m_soruScroll->setId("soruPanel");
    m_soruScroll->setPosition(m_panelLeft, kPanelsTop);
    m_cevapScroll = view.add<ScrollView>(scroll);
    m_cevapScroll->setId("cevapPanel");
    m_cevapScroll->setPosition(m_panelLeft + m_panelWidth, kPanelsTop);

    SoruPanelSpec soru;
    soru.file = textOf(m_params, "file");
    soru.content = textOf(m_params, "content");
    soru.studentName = textOf(m_params, "studentName");
    soru.createdDateAgo = textOf(m_params, "createdDateAgo");
    soru.mayShowDownload = [this] { return isCurrent(); };
    soru.onZoom = [this](const std::string& path) { zoomSayfaGit(path); };
    m_soruPanel = std::make_unique<SoruPanel>(*m_soruScroll, std::move(soru));
    m_soruPanel->soruResmiYukle();

    CevapPanelSpec cevap;
    cevap.edit = m_edit;
    cevap.questionID = fieldOr(m_params, "questionID");
    cevap.classLectureID = fieldOr(m_params, "classLectureID");
    cevap.answer = objectOf(m_params, "answer");
    cevap.category = objectOf(m_params, "category");
    cevap.media = mediaRecord(m_edit, m_params);
    cevap.onVazgec = [this] { vazgecBtnEvent(); };
    cevap.onPreview = [this] {
        m_discardOnHide = false;
        nlohmann::json params = {{"questionEdit", m_edit}};
        // The preview receives a copy of the record as its parameter; the shared pointer itself
        // stays in globalVars.
        if (m_edit && globalVars().cevapResimBilgi)
            params["cevapResimBilgi"] = *globalVars().cevapResimBilgi;
        platform().screens->gotoScreen(kPreview, {Effect::CrossFade, 300, std::move(params)});
    };
    cevap.onVoiceDialog = [this] { m_discardOnHide = false; };
    cevap.onSent = [this] {
        globalVars().sayfa = "";
        m_discardOnHide = true;
        // The detail shows the answer as it was; its next visit must build it anew.
        platform().screens->removeScreen(kDetail);
        // sahneReset is true only after an edit; a new answer passes false.
        platform().screens->gotoScreen(kPool, {Effect::SlideFromLeft, 400, {{"sahneReset", m_edit}}});
    };
    m_cevapPanel = std::make_unique<CevapPanel>(*m_cevapScroll, std::move(cevap));
}

// Leaves the highlighted tab and the visible panel in agreement on every path: a refused press
// selects the old tab again, and an untaken question asks first.
void SoruCevaplaSayfa::tabPressed(bool cevap)
{
    // The question panel counts as current only when it rests exactly at m_panelLeft; in mid-slide
    // the answer tab is taken as current.
    const auto current = m_soruScroll->x() == m_panelLeft ? SoruCevapTabs::Tab::Soru : SoruCevapTabs::Tab::Cevap;
    if (!isActive()) {
        m_tabs->select(current);
        return;
    }
    if (!cevap) {
        showAnswerPanel(false);
        return;
    }
    if (m_taken)
        showAnswerPanel(true);
    else
        confirmTake();
}

// Asks before taking the question. The panels do not move until the service has agreed, so each
// way of failing only has to select the question tab again.
void SoruCevaplaSayfa::confirmTake()
{
    platform().natives->showAlert("Uyarı!",
                                  "Soruyu çözmek istediğinize emin misiniz?\nEğer 15 dakika içinde soruyu çözmezseniz "
                                  "soru tekrardan havuza atılacaktır.",
                                  {"Evet", "İptal"}, life().whileAlive([this](int button) {
                                      // Buttons count from 1 in the order given, so 1 is "Evet";
                                      // any other value is treated as a refusal.
                                      if (button != 1) {
                                          m_tabs->select(SoruCevapTabs::Tab::Soru);
                                          return;
                                      }
                                      m_hold->take({.answered = [this](const ServiceAnswer& a) { onTakeAnswer(a); },
                                                    .unreachable =
                                                        [this] {
                                                            m_tabs->select(SoruCevapTabs::Tab::Soru);
                                                            networkErrorKont();
                                                        }});
                                  }));
}

// Three outcomes: success unlocks the answer panel, a refusal shows the service's first error, and
// any other answer is only logged. The last two go back to the question tab.
void SoruCevaplaSayfa::onTakeAnswer(const ServiceAnswer& answer)
{
    if (answer.succeeded()) {
        m_taken = true;
        showAnswerPanel(true);
        // Categories are requested only once the question is taken; this is the only request for
        // them made by the screen itself.
        m_cevapPanel->requestCategories();
        return;
    }
    m_tabs->select(SoruCevapTabs::Tab::Soru);
    if (answer.refused())
        platform().natives->showAlert("Hata!", answer.firstError().value_or(""), {"Tamam"});
    else
        consoleLine("soruCevaplaSayfa: take cevabı okunamadı");
}

// Moves both panels by one width in the same 250 ms. With left 0 and width 640, showing the answer
// takes it from 640 to 0 and the question from 0 to -640.
void SoruCevaplaSayfa::showAnswerPanel(bool on)
{
    m_tabs->select(on ? SoruCevapTabs::Tab::Cevap : SoruCevapTabs::Tab::Soru);
    Tweens::to(m_cevapScroll, TweenSpec{.x = on ? m_panelLeft : m_panelLeft + m_panelWidth, .time = kSlideMs});
    Tweens::to(m_soruScroll, TweenSpec{.x = on ? m_panelLeft - m_panelWidth : m_panelLeft, .time = kSlideMs});
}

void SoruCevaplaSayfa::sahneGeriGit()
{
    leave();
}

void SoruCevaplaSayfa::vazgecBtnEvent()
{
    addAction("vazgecBtn");
    leave();
}

void SoruCevaplaSayfa::backKeyAction()
{
    // While the picker or the voice dialog is open the back key does nothing here, so it cannot
    // bring up the leave question over them.
    if (m_cevapPanel && (m_cevapPanel->isPickerOpen() || m_cevapPanel->isVoiceDialogOpen()))
        return;
    leave();
}

// Common way out for the header, the cancel button and the back key. An untaken question goes
// straight back to the pool; otherwise the user confirms first.
void SoruCevaplaSayfa::leave()
{
    if (m_leaving)
        return;
    if (!m_taken) {
        leaveTo(kPool);
        return;
    }
    // Blocks a second alert while this one is open and while the give-back runs; "İptal" clears
    // it, and so does onWillShow.
    m_leaving = true;
    platform().natives->showAlert("Uyarı!", "Soruyu cevaplamadan çıkmak istediğinize emin misiniz? ",
                                  {"Çıkış", "İptal"}, life().whileAlive([this](int button) {
                                      if (button != 1) {
                                          m_leaving = false;
                                          return;
                                      }
                                      // An edit has no hold to return: the old file name goes back
                                      // into the shared record, which the detail screen also uses,
                                      // before that screen is opened.
                                      if (m_edit) {
                                          (*globalVars().cevapResimBilgi)["dosyaAdi"] = m_originalDosyaAdi;
                                          leaveTo(kDetail);
                                          return;
                                      }
                                      // The pool is opened from the give-back's callback, not
                                      // before it, so the order is give back, then leave.
                                      m_hold->giveBack(life().whileAlive([this] { leaveTo(kPool); }));
                                  }));
}

void SoruCevaplaSayfa::leaveTo(const std::string& screen)
{
    // Must be set before the change of screen, because it turns keepWhenHidden to false.
    m_discardOnHide = true;
    platform().screens->gotoScreen(screen, {Effect::SlideFromLeft, 400, nlohmann::json::object()});
}

void SoruCevaplaSayfa::zoomSayfaGit(const std::string& path)
{
    // An inactive screen ignores the tap, so a second one cannot open another viewer.
    if (!isActive())
        return;
    addAction("zoomSayfaGit");
    setActive(false); // until the viewer's returnFunc
    // The viewer takes name and folder apart: "a/b/c.jpg" becomes "c.jpg" and "a/b".
    const std::filesystem::path p(path);
    openImageViewer(p.filename().string(), p.parent_path().string());
}

void SoruCevaplaSayfa::returnFunc()
{
    setActive(true);
}

void SoruCevaplaSayfa::pickerHide()
{
    m_cevapPanel->pickerHide();
}

void SoruCevaplaSayfa::pickerReturn()
{
    m_cevapPanel->pickerReturn();
}

void SoruCevaplaSayfa::sesKayitReturn(const std::string& fileName, double seconds, const std::string& extension)
{
    // An empty file name is passed on as well; the panel decides what it means.
    m_cevapPanel->sesKayitReturn(fileName, seconds, extension);
}

// Undoes what the last hide left behind, since a kept screen comes back without onCreate, and lets
// the panel read its media record again.
void SoruCevaplaSayfa::onWillShow(const nlohmann::json& /*params*/)
{
    NativeField& note = m_cevapPanel->descriptionBox();
    // Cancelled first: a fade still running from onWillHide would go on to make the box
    // transparent and hide it after it had been restored.
    Tweens::cancelAll(&note);
    note.setAlpha(1);
    note.setVisible(true);
    m_discardOnHide = false;
    m_leaving = false;
    m_cevapPanel->mediaRefresh();
}

void SoruCevaplaSayfa::onDidShow(const nlohmann::json& /*params*/)
{
    // Ends the transparency that onCreate gives the question panel in edit mode.
    m_soruScroll->setAlpha(1);
}

void SoruCevaplaSayfa::onWillHide()
{
    // The frame already fades every native field out over 200 ms; the box then hides.
    NativeField* note = &m_cevapPanel->descriptionBox();
    Tweens::to(note, TweenSpec{.alpha = 0.0, .time = 200, .onComplete = [note] { note->setVisible(false); }});
}

void SoruCevaplaSayfa::onDidHide()
{
    globalVars().sayfa = "";
}

void SoruCevaplaSayfa::onDestroy()
{
    m_hold.reset(); // the keep-alive ends with the screen
}

} // namespace kv
