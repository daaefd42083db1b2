/*
 * Shows a question and its answer as two scrolling pages side by side, which the tabs slide in and
 * out of view. onCreate takes the question from the params, builds both pages and starts the
 * downloads; the cards are completed when the files arrive, each on its own. The answer record may
 * be shared with the list that opened the screen, so a new rating shows there as well. m_faces and
 * m_player exist only once a fitting answer has loaded, hence the null checks around them.
 * isActive() and m_reportOpen keep taps from starting a second action while a viewer or dialog is
 * up.
 */
#include "screens/detail/soruDetaySayfa.h"

#include "app/globals.h"
#include "app/imageDownload.h"
#include "app/jsonRead.h"
#include "app/routing.h"
#include "app/userActions.h"
#include "platform/core/console.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/display/tween.h"
#include "platform/platform.h"
#include "platform/widget/imageButton.h"
#include "platform/widget/scrollView.h"
#include "screens/detail/detailCard.h"
#include "screens/detail/ratingFaces.h"
#include "screens/detail/sorunBildirDialog.h"
#include "screens/detail/voicePlayer.h"
#include "ui/headerBar.h"
#include "ui/imageViewer.h"
#include "ui/palette.h"
#include "ui/typography.h"

#include <filesystem>

namespace kv {

namespace {

constexpr double kTabSlideMs = 250;
constexpr double kScreenChangeMs = 400;
constexpr double kPlayerHeight = 530; // the voice player with its time line under the buttons
// The answer card's footer controls, centred this far from the card's right edge.
constexpr double kCornerFromRight = 60, kCornerButtonSize = 80; // the edit or report button
constexpr double kFacesFromRight = 160, kFaceSize = 100;        // the chosen face
const Color kWaitingAccent = Color::rgb255(245, 130, 32);

// The keys the answering screen gets when the teacher edits, all as this screen received them.
constexpr const char* kEditKeys[] = {"file",        "content",    "createdDateAgo", "status",
                                     "studentName", "questionID", "classLectureID", "category"};

TextStyle centred(const char* font, double size, Color colour)
{
    return TextStyle{font, size, colour, TextAlign::Center};
}

// The record the opening list holds when it is this answer; otherwise one of the screen's own.
std::shared_ptr<nlohmann::json> sharedAnswer(const nlohmann::json& given)
{
    // Sharing the pointer lets a rating written by RatingFaces reach the list's record. The test
    // for an empty answerID is needed because two records without one would otherwise count as the
    // same answer. With no match the screen works on its own copy.
    const auto& held = globalVars().soruDetayCevap;
    if (held && held->is_object() && !idOf(given, "answerID").empty() &&
        idOf(*held, "answerID") == idOf(given, "answerID"))
        return held;
    return std::make_shared<nlohmann::json>(given);
}

} // namespace

SoruDetaySayfa::SoruDetaySayfa() : AppScreen("/soruDetay") {}

SoruDetaySayfa::~SoruDetaySayfa() = default;

bool SoruDetaySayfa::isStudent() const
{
    // Everyone who is not a teacher is treated as a student, including a missing or unknown role.
    return signedInRole() != kRoleTeacher;
}

void SoruDetaySayfa::onCreate(Group& view, const nlohmann::json& params)
{
    // Anything but an object becomes an empty one, so the reads below simply find no fields.
    // Without an "answer" object m_answer stays null, and buildAnswerPage relies on that.
    m_params = params.is_object() ? params : nlohmann::json::object();
    if (const nlohmann::json* answer = field(m_params, "answer"); answer && answer->is_object()) {
        m_answer = sharedAnswer(*answer);
        // A record without a rating counts as face 0, the same fallback RatingFaces uses when it
        // picks the face to show.
        globalVars().secilenSmileyID = wholeNumberOf(objectOf(*m_answer, "like"), "smileID").value_or(0);
        globalVars().secilenCevapID = idOf(*m_answer, "answerID");
    }
    // The global refers to this same object. It is empty for now; showAnswerMedium fills in the
    // file's name and directory later without having to set the global again.
    m_cevapResimBilgi = std::make_shared<nlohmann::json>(nlohmann::json::object());
    globalVars().cevapResimBilgi = m_cevapResimBilgi;

    HeaderBarOptions header;
    header.onBack = [this] {
        if (isActive())
            geriBtnReleased();
    };
    header.withCard = false;
    const HeaderBarParts parts = buildHeaderBar(view, std::move(header));

    const Rect area = platform().stage->actualContentArea();
    // The tabs must be placed before the pages are added, since addPage takes the pages' top edge
    // from their position and height.
    m_tabs = view.add<SoruCevapTabs>([this](SoruCevapTabs::Tab tab) { switchTab(tab); });
    m_tabs->setPosition(area.x, area.y + parts.height);
    m_pageX = area.x;
    m_pageWidth = area.width;
    m_questionPage = addPage(view, m_pageX, "soruSayfasi");
    // Parked one page width to the right, outside the view: with a width of 640 and a left edge at
    // 0, the question lies at 0 and the answer at 640.
    m_answerPage = addPage(view, m_pageX + m_pageWidth, "cevapSayfasi");
    // A touch released on the answer page outside its controls folds an open face menu.
    buildQuestionPage();
    buildAnswerPage();
}

ScrollView* SoruDetaySayfa::addPage(Group& view, double x, const char* id)
{
    const Rect area = platform().stage->actualContentArea();
    const double top = m_tabs->y() + m_tabs->tabHeight();
    ScrollViewSpec setup;
    setup.width = area.width;
    // The page fills what is left below the tabs: a content area from 0 to 1136 with the tabs
    // ending at 200 gives a height of 936.
    setup.height = area.y + area.height - top;
    setup.friction = 0.95;
    setup.maxVelocity = 10;
    // The handler looks at m_faces at the time of the touch, because the faces are created long
    // after the page, when the answer has loaded, and not at all for a teacher.
    if (std::string(id) == "cevapSayfasi")
        setup.onScroll = [this](const TouchEvent& e) {
            if (e.phase == TouchPhase::Ended && m_faces)
                m_faces->closeMenu();
        };
    auto* page = view.add<ScrollView>(setup);
    page->setId(id);
    page->setAnchor(0, 0);
    page->setPosition(x, top);
    return page;
}

void SoruDetaySayfa::switchTab(SoruCevapTabs::Tab tab)
{
    const bool toAnswer = tab == SoruCevapTabs::Tab::Cevap;
    if (!isActive()) {
        // The pages stay; so does the tab that shows them.
        m_tabs->select(m_answerPage->x() == m_pageX ? SoruCevapTabs::Tab::Cevap : SoruCevapTabs::Tab::Soru);
        return;
    }
    // Both pages move by one page width together: with the left edge at 0 and a width of 640,
    // going to the answer sends the question to -640 and the answer to 0; going back sends them to
    // 0 and 640.
    TweenSpec question;
    question.x = toAnswer ? m_pageX - m_pageWidth : m_pageX;
    question.time = kTabSlideMs;
    TweenSpec answer;
    answer.x = toAnswer ? m_pageX : m_pageX + m_pageWidth;
    answer.time = kTabSlideMs;
    // A quick second tap can come during a slide. Without the cancelling, the old and the new
    // movement would both drive the same page's x.
    Tweens::cancelAll(m_questionPage);
    Tweens::cancelAll(m_answerPage);
    Tweens::to(m_questionPage, std::move(question));
    Tweens::to(m_answerPage, std::move(answer));
}

void SoruDetaySayfa::buildQuestionPage()
{
    m_questionCard = std::make_unique<DetailCard>(*m_questionPage, "soruYukleniyor");
    const std::string url = textOf(m_params, "file");
    // Two guards with different jobs: whileAlive drops the callback when the screen object is
    // gone, isCurrent() when it still exists but another screen is shown.
    downloadImage(url, kMarkerQuestion, life().whileAlive([this](const std::optional<std::string>& path) {
        if (isCurrent())
            showQuestionPhoto(path);
    }));
}

void SoruDetaySayfa::showQuestionPhoto(const std::optional<std::string>& path)
{
    if (!path) {
        consoleLine("Network error - download failed");
        return;
    }
    // The size is needed to work out the height on the card, and showPhoto divides by the width,
    // so an unreadable or empty picture stops here. As after a failed download, the loading
    // picture then stays and no footer appears.
    const auto size = platform().images->sizeOf(*path);
    if (!size || size->width <= 0 || size->height <= 0) {
        consoleLine("soruDetaySayfa: soru fotoğrafı okunamadı");
        return;
    }
    // The photo comes before the footer because the footer is placed below the photo's height. The
    // tap handler takes its own copy of the path, as it runs long after this callback has ended.
    m_questionCard->showPhoto(*path, *size, "zoomSayfaGit", [this, p = *path] { openViewer(p); });
    m_questionCard->showFooter({"images/soruDetaySayfa/profilIcon.png", textOf(m_params, "studentName"),
                                textOf(m_params, "createdDateAgo"), 0},
                               textOf(m_params, "content"));
}

void SoruDetaySayfa::buildAnswerPage()
{
    // Both conditions matter: the status alone does not prove that an answer record came along,
    // and everything after this check dereferences m_answer. In the waiting case m_answerCard is
    // never created.
    if (textOf(m_params, "status") != "answered" || !m_answer) {
        buildWaitingView();
        return;
    }
    m_answerCard = std::make_unique<DetailCard>(*m_answerPage, "cevapYukleniyor");
    m_answerFileType = textOf(*m_answer, "fileType");
    const std::string url = textOf(*m_answer, "file");
    if (url.empty() || (m_answerFileType != "image" && m_answerFileType != "sound"))
        return; // the loading picture stays, and no controls
    downloadImage(url, kMarkerAnswer, life().whileAlive([this](const std::optional<std::string>& path) {
        if (isCurrent())
            showAnswerMedium(path);
    }));
}

void SoruDetaySayfa::buildWaitingView()
{
    // Each element is placed from the lower edge of the one above it, with top anchors for the
    // wrapped texts, so longer lines push the rest down and the scroll height follows the last
    // one.
    Group& page = m_answerPage->content();
    const double cx = m_pageWidth / 2;
    const double wrap = m_pageWidth * 5 / 6;
    auto* title = page.add<TextObject>("HENÜZ BİR CEVAP YOK", centred(typography::kBold, 48, palette::kBlack));
    title->setPosition(cx, 90);
    auto* calm =
        page.add<TextObject>("Endişe etme, uzman eğitmenlerimiz size kısa süre içerisinde cevabınızı gönderecektir.",
                             centred(typography::kRegular, typography::kBody, palette::kBlack), wrap);
    calm->setAnchor(0.5, 0);
    calm->setPosition(cx, 150);
    auto* icon = page.add<ImageObject>("images/soruDetaySayfa/waitingicon.png");
    icon->setAnchor(0.5, 0);
    icon->setPosition(cx, calm->y() + calm->height() + 40);
    auto* busy = page.add<TextObject>("YOĞUNLUKTAN DOLAYI BAZEN NORMALDEN BİRAZ DAHA UZUN SÜREBİLİYOR",
                                      centred(typography::kRegular, typography::kBody, kWaitingAccent), wrap);
    busy->setAnchor(0.5, 0);
    busy->setPosition(cx, icon->y() + icon->height() + 40);
    m_answerPage->setScrollHeight(busy->y() + busy->height() + 60);
}

void SoruDetaySayfa::showAnswerMedium(const std::optional<std::string>& path)
{
    if (!path) {
        consoleLine("Network error - download failed");
        return;
    }
    // Split further down into the two parts that cevapResimBilgi holds: "/tmp/a.jpg" becomes
    // "a.jpg" and "/tmp".
    const std::filesystem::path file(*path);
    if (m_answerFileType == "image") {
        const auto size = platform().images->sizeOf(*path);
        if (!size || size->width <= 0 || size->height <= 0) {
            consoleLine("soruDetaySayfa: cevap fotoğrafı okunamadı");
            return;
        }
        // An open face column is folded first, so it is not still spread out when the viewer is
        // closed.
        m_answerCard->showPhoto(*path, *size, "cevapZoomSayfaGit", [this, p = *path] {
            if (m_faces)
                m_faces->closeMenu();
            openViewer(p);
        });
    } else {
        // Every type other than "image" is played as sound here; buildAnswerPage has let no third
        // type through.
        Group& room = m_answerCard->showDrawing(kPlayerHeight);
        m_player = std::make_unique<VoicePlayer>(room, m_answerCard->width() / 2, 40, *path);
    }
    (*m_cevapResimBilgi)["dosyaAdi"] = file.filename().string();
    (*m_cevapResimBilgi)["dosyaYolu"] = file.parent_path().string();
    // Follows the medium, whose height it needs, and precedes the controls, which sit on the
    // footer line. The width given keeps the name and the time clear of those controls.
    m_answerCard->showFooter({"images/soruDetaySayfa/egitmenIcon.png",
                              textOf(objectOf(*m_answer, "teacherData"), "nameSurname"),
                              textOf(*m_answer, "answeredDateAgo"), answerControlsWidth()},
                             textOf(*m_answer, "content"));
    addAnswerControls();
}

// The footer's right end holds the edit button (a teacher) or the faces and the report button (a student).
double SoruDetaySayfa::answerControlsWidth() const
{
    // Measured from the card's right edge to the far side of the leftmost control: 160 + 50 = 210
    // for a student, 60 + 40 = 100 for a teacher.
    return isStudent() ? kFacesFromRight + kFaceSize / 2 : kCornerFromRight + kCornerButtonSize / 2;
}

void SoruDetaySayfa::addAnswerControls()
{
    Group& card = m_answerCard->group();
    const Point right = m_answerCard->footerPoint(kCornerFromRight);
    // Puts a button centred on the corner point; the position set is its upper left corner, so
    // half the size is taken off. Teacher and student each get one button there, never both.
    const auto corner = [&](const char* id, const char* image, std::function<void()> action) {
        ImageButtonSpec setup;
        setup.id = id;
        setup.defaultImage = image;
        setup.onRelease = [action = std::move(action)](const TouchEvent&) { action(); };
        auto* button = card.add<ImageButton>(std::move(setup));
        button->setPosition(right.x - button->width() / 2, right.y - button->height() / 2);
    };
    if (!isStudent()) {
        corner("editBtn", "images/soruDetaySayfa/editBtn.png", [this] { confirmEdit(); });
        return;
    }
    corner("sikayetEtBtn", "images/soruDetaySayfa/sikayetEtIcon.png", [this] { openReport(); });
    const Point face = m_answerCard->footerPoint(kFacesFromRight);
    // Gets the shared record itself, not a copy, because a choice is written straight into it.
    m_faces = std::make_unique<RatingFaces>(card, face, m_answer);
}

void SoruDetaySayfa::openViewer(const std::string& path)
{
    if (!isActive())
        return;
    addAction("zoomSayfaGit");
    // Turns off the actions that ask isActive(), such as a second viewer, the report or the tabs,
    // until returnFunc turns them on again.
    setActive(false);
    const std::filesystem::path file(path);
    openImageViewer(file.filename().string(), file.parent_path().string());
}

void SoruDetaySayfa::returnFunc()
{
    setActive(true);
}

void SoruDetaySayfa::openReport()
{
    if (!isActive() || m_reportOpen)
        return;
    addAction("sikayetEtBtn");
    if (m_faces)
        m_faces->closeMenu();
    // Set before the dialog opens, so a second tap finds it already set. It also makes
    // backKeyAction leave the back key alone, and sorunBildirDialogReturn must clear it or both
    // stay blocked.
    m_reportOpen = true;
    openSorunBildirDialog(idOf(m_params, "questionID"));
}

void SoruDetaySayfa::sorunBildirDialogReturn()
{
    m_reportOpen = false;
}

void SoruDetaySayfa::confirmEdit()
{
    if (!isActive())
        return;
    addAction("editBtn");
    platform().natives->showAlert("Uyarı!", "Bu soruyu düzenlemek istediğinize emin misiniz?", {"Düzenle", "İptal"},
                                  life().whileAlive([this](int button) {
                                      // Button 1 is "Düzenle"; any other answer changes nothing.
                                      if (button != 1 || !isCurrent())
                                          return;
                                      nlohmann::json params = nlohmann::json::object();
                                      // Keys missing from the params are left out altogether
                                      // instead of being passed on as null. The answer and the
                                      // file details below are copied by value, so changes made to
                                      // them there do not touch this screen's records.
                                      for (const char* key : kEditKeys)
                                          if (const nlohmann::json* value = field(m_params, key))
                                              params[key] = *value;
                                      params["answer"] = *m_answer;
                                      params["edit"] = true;
                                      params["cevapResimBilgi"] = *m_cevapResimBilgi;
                                      // Lowered before the change of screen, since the teacher may
                                      // come back from the edit; onWillShow raises it again.
                                      m_discardOnHide = false;
                                      platform().screens->gotoScreen(
                                          "soruCevaplaSayfa",
                                          {Effect::SlideFromRight, kScreenChangeMs, std::move(params)});
                                  }));
}

void SoruDetaySayfa::sahneGeriGit()
{
    m_discardOnHide = true;
    // Goes back to the list that belongs to the role, without asking first, as there is no input
    // here to lose.
    const std::string list = isStudent() ? "sorularimList" : "sorularimListOgretmen";
    platform().screens->gotoScreen(list, {Effect::SlideFromLeft, kScreenChangeMs, nlohmann::json::object()});
}

void SoruDetaySayfa::backKeyAction()
{
    // The report dialog answers the back key itself while it is up.
    if (!m_reportOpen)
        sahneGeriGit();
}

void SoruDetaySayfa::onWillShow(const nlohmann::json& /*params*/)
{
    // Back from an edit that was not sent: shown again exactly as it was left; the next leave is for good.
    m_discardOnHide = true;
}

void SoruDetaySayfa::onWillHide()
{
    // The sound must not play on under another screen. The player is only stopped, not released,
    // because this screen can be shown again; onDestroy releases it.
    if (m_player)
        m_player->stop();
    if (m_faces)
        m_faces->closeMenu();
}

void SoruDetaySayfa::onDestroy()
{
    m_player.reset();
}

} // namespace kv
