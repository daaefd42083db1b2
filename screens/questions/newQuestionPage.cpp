/*
 * Builds the form on which a student asks a question and sends it as a multipart upload. onCreate
 * lays out the header and the scrolling card, asks for the lectures and then puts back what
 * globalVars kept during a visit to the preview. A lecture choice arrives through pickerHide and a
 * photo through capturePhoto; soruGonderBtnEvent validates both before it uploads.
 * m_lecturesAsked, m_pickerOpen, m_sendArmed and m_leaveAsked each keep a step that is under way
 * from being started again. Alert, capture and service callbacks that touch the page are tied to
 * its life, because they can arrive after it is gone.
 */
#include "screens/questions/newQuestionPage.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "app/serviceAccess.h"
#include "app/serviceRequest.h"
#include "app/userActions.h"
#include "platform/display/shapes.h"
#include "platform/display/stage.h"
#include "platform/display/textFit.h"
#include "platform/display/tween.h"
#include "platform/native/nativeField.h"
#include "platform/platform.h"
#include "platform/widget/scrollView.h"
#include "screens/questions/questionImageShowcase.h"
#include "ui/headerBar.h"
#include "ui/noteBox.h"
#include "ui/palette.h"
#include "ui/photoFrame.h"
#include "ui/photoPipeline.h"
#include "ui/pickerDialog.h"
#include "ui/sendCancelButtons.h"
#include "ui/textFieldRules.h"

namespace kv {

namespace {
constexpr double kPadding = 34;
constexpr double kChooserHeight = 90;
constexpr double kNoteHeight = 220;
constexpr double kGap = 30;

void fade(DisplayObject* object, double alpha)
{
    TweenSpec setup;
    setup.alpha = alpha;
    setup.time = 200;
    Tweens::to(object, setup);
}

} // namespace

NewQuestionPage::NewQuestionPage() : AppScreen("/soruGonder") {}

NewQuestionPage::~NewQuestionPage() = default;

void NewQuestionPage::onCreate(Group& view, const nlohmann::json& /*params*/)
{
    m_sendArmed = true;
    HeaderBarOptions header;
    header.withCard = false;
    header.onBack = [this] { geriBtnReleased(); };
    const HeaderBarParts parts = buildHeaderBar(view, std::move(header));
    // A tap outside the card closes the keyboard.
    addFocusClearingBackground(view, [this] { clearKeyboard(); })->toBack();
    // Sent back last, so it ends up beneath the tap-catching layer added just before; in the other
    // order that layer would lie at the very bottom.
    parts.background->toBack();

    const Rect area = platform().stage->actualContentArea();
    ScrollViewSpec scroll;
    scroll.width = area.width;
    // area.y cancels out and the space under the header remains: an area 1000 high with a header
    // of 120 gives 880.
    scroll.height = area.y + area.height - (area.y + parts.height);
    m_scroll = view.add<ScrollView>(scroll);
    m_scroll->setAnchor(0, 0);
    m_scroll->setPosition(area.x, area.y + parts.height);
    buildCard(view);

    requestLectures();
    // Needs the finished card, because it writes into the photo frame, the lecture text and the
    // note. It does not wait for the lecture list: the saved name and ID are enough to show the
    // choice.
    restoreInputs();
}

void NewQuestionPage::requestLectures()
{
    if (m_lecturesAsked)
        return;
    // Stays set until the answer comes, so that chooser taps in the meantime do not start a second
    // request, whose lectures onLectureList would append to those of the first.
    m_lecturesAsked = true;
    const nlohmann::json& meta = objectOf(objectOf(globals().userData, "userInfo"), "meta");
    const nlohmann::json* classID = field(objectOf(meta, "class"), "classID");
    const LifeGuard::Watch life = this->life().watch();
    getPath("class/" + (classID ? idText(*classID) : std::string()) + "/lecture/list",
            [this, life](const ServiceAnswer& answer) {
                if (!life.alive())
                    return;
                // Cleared for failed answers too, so that a later tap on the chooser can ask
                // again.
                m_lecturesAsked = false;
                onLectureList(answer);
            });
}

void NewQuestionPage::buildCard(Group& view)
{
    (void)view;
    const Rect area = platform().stage->actualContentArea();
    // An area 660 wide gives a card of 600, and the centring below leaves 30 on either side.
    const double width = area.width / 1.1;
    m_card = m_scroll->content().add<Group>();
    m_cardY = 30;
    m_card->setPosition((area.width - width) / 2, m_cardY);
    // The height of 100 is provisional: the real one follows from the position of the buttons and
    // is set at the end. The shape is added first so that the other parts of the card lie over it.
    auto* background = m_card->add<RectShape>(width, 100);
    background->setAnchor(0, 0);
    background->setFill(Color{1, 1, 1, 1});
    background->setOnTap([this](const TapEvent&) {
        clearKeyboard();
        return true;
    });

    buildLectureChooser(*m_card, width);

    PhotoFrameSpec frame;
    frame.promptImage = "images/fotografCekVeyaYukleBtn.png";
    frame.scrollView = m_scroll;
    frame.onTap = [this] { fotoCerceveTapped(); };
    m_photoFrame = m_card->add<PhotoFrame>(frame);
    // 34 + 90 + 30 puts the frame 154 below the card's top. Each later top builds on the one
    // before it, so a changed height moves everything that follows.
    const double frameTop = kPadding + kChooserHeight + kGap;
    m_photoFrame->setPosition((width - m_photoFrame->frameSize().width) / 2, frameTop);

    const double noteTop = frameTop + m_photoFrame->frameSize().height + kGap;
    buildNoteBox(*m_card, width, noteTop);

    const double buttonsTop = noteTop + kNoteHeight + kGap;
    addSendCancelButtons(*m_card, {.centreX = width / 2,
                                   .top = buttonsTop,
                                   .gap = kGap,
                                   .sendLabel = "Gönder",
                                   .onSend = [this] { soruGonderBtnEvent(); },
                                   .onCancel = [this] { vazgecBtnEvent(); }});

    const double cardHeight = buttonsTop + SendCancelButtons::kHeight + kPadding;
    background->setSize(width, cardHeight);
    // The scroll height also counts the 30 above the card and leaves 40 free beneath it.
    m_scroll->setScrollHeight(m_cardY + cardHeight + 40);
}

Group* NewQuestionPage::buildLectureChooser(Group& card, double width)
{
    auto* chooser = card.add<Group>();
    chooser->setId("dersSecBtn");
    chooser->setPosition(kPadding, kPadding);
    const double inner = width - 2 * kPadding;
    auto* hit = chooser->add<RectShape>(inner, kChooserHeight);
    hit->setAnchor(0, 0);
    // The fill is fully transparent, so the shape is made hit-testable explicitly: it catches
    // touches for the whole row, not just for the text or the icon.
    hit->setFill(Color{1, 1, 1, 0});
    hit->setHitTestable(true);
    TextStyle style{"fonts/Roboto-Regular.ttf", 30, palette::kChoiceText, TextAlign::Left};
    m_lectureText = chooser->add<TextObject>(kLecturePrompt, style);
    m_lectureFit = {.maxWidth = inner - 60, .designSize = style.size}; // one line left of the icon
    m_lectureText->setId("dersSecText");
    m_lectureText->setAnchor(0, 0.5);
    m_lectureText->setPosition(0, kChooserHeight / 2);
    auto* underline = chooser->add<RectShape>(inner, 2);
    underline->setAnchor(0, 1);
    underline->setPosition(0, kChooserHeight);
    underline->setFill(palette::kChoiceUnderline);
    auto* icon = chooser->add<ImageObject>("images/sinificon.png", 32, 20);
    icon->setPosition(inner - 20, kChooserHeight / 2);
    // A finger that moves hands the touch over to the scroll view, so dragging the card by this
    // row does not open the picker. A touch released outside the row does nothing either.
    hit->setOnTouch([this, hit](const TouchEvent& e) {
        if (m_scroll && handOverIfMoved(*m_scroll, e))
            return true;
        if (e.phase == TouchPhase::Ended && hit->contentBounds().contains({e.x, e.y}))
            dersSecBtnEvent();
        return true;
    });
    return chooser;
}

void NewQuestionPage::buildNoteBox(Group& card, double width, double top)
{
    m_noteBox = std::make_unique<NoteBox>(card, NoteBoxOptions{.x = kPadding,
                                                               .y = top,
                                                               .width = width - 2 * kPadding,
                                                               .height = kNoteHeight,
                                                               .label = kNotePlaceholder,
                                                               .maxBytes = kNoteLimit,
                                                               .filled = true,
                                                               .plainOnReturn = true});
    m_note = &m_noteBox->field();
}

// Puts back what fotoCerceveTapped stored. The photo returns only when sayfa names the preview,
// while the lecture and the note return whenever they were stored. A null lecture ID means none
// was chosen, and the prompt then stays.
void NewQuestionPage::restoreInputs()
{
    auto& vars = globalVars();
    if (vars.sayfa == QuestionImageShowcase::kName) {
        if (const auto photo = fallbackPhoto())
            m_photoFrame->showPhoto(*photo);
    }
    if (!vars.seciliDersID.is_null()) {
        showLecture(vars.seciliDersText.value_or(kLecturePrompt));
        m_chosenLectureID = vars.seciliDersID;
    }
    if (vars.aciklama)
        m_note->setText(*vars.aciklama);
}

void NewQuestionPage::onDidShow(const nlohmann::json& /*params*/) {}

void NewQuestionPage::onWillHide()
{
    fade(m_note, 0);
}

void NewQuestionPage::onLectureList(const ServiceAnswer& answer)
{
    if (answer.networkError) {
        consoleLine("newQuestionPage: ders listesi alınamadı (bağlantı hatası)");
        return;
    }
    if (answer.is404 || !answer.json || !answer.json->is_array()) {
        if (!answer.is404)
            consoleLine("newQuestionPage: ders listesi okunamadı");
        return;
    }
    // Labels and IDs are pushed in pairs, so the same index means the same lecture in both lists;
    // an entry without an ID is left out of both. The loop appends, which works because another
    // request is made only while the labels are empty.
    for (const auto& lecture : *answer.json) {
        const nlohmann::json* id = field(lecture, "classLectureID");
        if (!lecture.is_object() || !id)
            continue;
        m_lectureLabels.push_back(textOf(lecture, "lectureName"));
        m_lectureIDs.push_back(*id);
    }
}

void NewQuestionPage::dersSecBtnEvent()
{
    addAction("dersSecBtn");
    if (m_pickerOpen)
        return;
    // Entered while the service was away: ask again, so the next opening shows the lectures.
    if (m_lectureLabels.empty())
        requestLectures();
    // Until pickerReturn clears this flag, further chooser taps and the back key are ignored.
    m_pickerOpen = true;
    PickerRequest request;
    request.labels = m_lectureLabels;
    request.IDs = m_lectureIDs;
    request.title = "Ders Seçin";
    request.textfield = m_lectureText;
    openPickerDialog(request, 250);
    // The box is a native control drawn above the picker: dimmed and read-only while it is up.
    m_note->setEditable(false);
    fade(m_note, 0.3);
}

void NewQuestionPage::showLecture(const std::string& name)
{
    // The full name is kept apart from the fitted text, because validationMessage compares it with
    // the prompt and fotoCerceveTapped stores it for the next visit.
    m_lectureName = name;
    setFittedText(*m_lectureText, name, m_lectureFit);
}

// Takes over the picker's result. An empty text means nothing was picked, so the earlier lecture
// and its ID stay. The note becomes editable and opaque again in either case, undoing what
// dersSecBtnEvent did; m_pickerOpen is left to pickerReturn.
void NewQuestionPage::pickerHide()
{
    auto& vars = globalVars();
    if (!vars.pickerSecimText.empty()) {
        showLecture(vars.pickerSecimText);
        m_chosenLectureID = vars.pickerSecimID;
    }
    m_note->setEditable(true);
    fade(m_note, 1);
}

void NewQuestionPage::pickerReturn()
{
    m_pickerOpen = false;
}

void NewQuestionPage::clearKeyboard()
{
    m_noteBox->clearKeyboard();
}

// The same tap has two meanings: a filled frame opens the preview, an empty one offers the photo
// sources.
void NewQuestionPage::fotoCerceveTapped()
{
    if (m_photoFrame->hasPhoto()) {
        // Stored before the screen change, because the page that comes back is a new object and
        // can read these inputs only from globalVars.
        auto& vars = globalVars();
        vars.seciliDersText = m_lectureName;
        vars.seciliDersID = m_chosenLectureID;
        vars.aciklama = m_note->text();
        platform().screens->gotoScreen(QuestionImageShowcase::kName,
                                       {Effect::CrossFade, 380, nlohmann::json::object()});
        return;
    }
    const LifeGuard::Watch life = this->life().watch();
    showPhotoSourceChoice([this, life](int button) {
        if (life.alive())
            secimYapildi(button);
    });
}

// A button that stands for no photo source ends here. A capture without a path leaves the frame as
// it was.
void NewQuestionPage::secimYapildi(int button)
{
    const auto source = photoSourceFor(button);
    if (!source)
        return;
    const LifeGuard::Watch life = this->life().watch();
    capturePhoto(*source, globalVars().cacheResimID, [this, life](const std::optional<std::string>& path) {
        if (!life.alive() || !path)
            return;
        m_photoFrame->showPhoto(*path);
    });
}

// Returns an empty string when the question can be sent, otherwise one heading with a line for
// each gap. With neither lecture nor photo that is the heading, then DERS SEÇİMİ, then FOTOĞRAF
// YÜKLEYİN. The lecture counts as missing while its name is still the prompt; the note is not
// checked, as it is optional.
std::string NewQuestionPage::validationMessage() const
{
    std::string missing;
    if (m_lectureName == kLecturePrompt)
        missing += "\nDERS SEÇİMİ";
    if (!m_photoFrame->hasPhoto() || !isUsablePhoto(m_photoFrame->photoPath()))
        missing += "\nFOTOĞRAF YÜKLEYİN";
    return missing.empty() ? std::string() : "Bu alanları boş bırakmayın" + missing;
}

void NewQuestionPage::soruGonderBtnEvent()
{
    addAction("soruGonderBtn");
    if (!m_sendArmed)
        return;
    const std::string problem = validationMessage();
    if (!problem.empty()) {
        platform().natives->showAlert("Hata", problem, {"Tamam"});
        return;
    }
    // The photo passed validation but can still fail to be prepared. Clearing the frame first
    // makes the second validationMessage list the photo as missing, so the alert has a reason to
    // show.
    const auto upload = prepareUpload(m_photoFrame->photoPath());
    if (!upload) {
        m_photoFrame->clearPhoto();
        platform().natives->showAlert("Hata", validationMessage(), {"Tamam"});
        return;
    }
    // Disarmed only after all checks, so a validation alert does not block the next press. After
    // an accepted question it stays off, and the same form cannot be sent twice while the
    // congratulation is open.
    m_sendArmed = false;
    MultipartBody body;
    body.addFile("questionPhoto", upload->path, "image/jpeg", upload->fileName);
    body.addField("classLectureID", idText(m_chosenLectureID));
    // A note that still reads as the placeholder was not written by the student, so no content
    // field is added.
    if (m_note->text() != kNotePlaceholder)
        body.addField("content", m_note->text());
    // Anything but an accepted question arms the send button again, so the user can retry.
    ServiceRequest::upload("question/post", std::move(body))
        .keyedBy(m_sendKey)
        .guardedBy(life())
        .onSuccess([](const ServiceAnswer& answer) {
            // The callback uses only globals and not the page, so it needs no life check. Clearing
            // sayfa keeps the next visit from restoring this question's photo.
            platform().natives->showAlert("Tebrikler", answer.message(), {"Tamam"}, [](int) {
                globalVars().sayfa = "";
                platform().screens->gotoScreen("homePage", {Effect::SlideFromLeft, 400, nlohmann::json::object()});
            });
        })
        .onRefusal([this](const ServiceAnswer& answer) {
            platform().natives->showAlert("Uyarı", answer.firstError().value_or(""), {"Tamam"});
            m_sendArmed = true;
        })
        .onOther([this](const ServiceAnswer&) {
            consoleLine("question/post: okunamayan cevap");
            m_sendArmed = true;
        })
        .onNetworkError([this] { m_sendArmed = true; })
        .send();
}

void NewQuestionPage::sahneGeriGit()
{
    sayfaCikis("homePage");
}

void NewQuestionPage::vazgecBtnEvent()
{
    addAction("vazgecBtn");
    sayfaCikis("homePage");
}

void NewQuestionPage::backKeyAction()
{
    // The picker lies over the form, so the back key must not raise the leave question while it is
    // open.
    if (m_pickerOpen)
        return;
    clearKeyboard();
    sayfaCikis("homePage");
}

// Asks before the form is given up. Buttons count from 1 in the order of their labels, so 1 is
// "Tamam"; any other result stays on the page and, with m_leaveAsked cleared, lets the question be
// asked again.
void NewQuestionPage::sayfaCikis(const std::string& target)
{
    // One confirmation at a time: a second press while it is open would stack another.
    if (m_leaveAsked)
        return;
    m_leaveAsked = true;
    const LifeGuard::Watch life = this->life().watch();
    platform().natives->showAlert(
        "Uyarı", "Soru sormadan çıkmak istediğinize emin misiniz?", {"Tamam", "İptal"},
        [this, life, target](int button) {
            if (!life.alive())
                return;
            m_leaveAsked = false;
            if (button != 1)
                return;
            globalVars().sayfa = "";
            fade(m_note, 0);
            platform().screens->gotoScreen(target, {Effect::SlideFromLeft, 400, nlohmann::json::object()});
        });
}

} // namespace kv
