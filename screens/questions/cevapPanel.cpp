/*
 * Builds and runs the card on which a question is answered or an answer edited: a topic, a photo
 * or sound recording, and a note. Results come back through separate calls: pickerHide() and
 * pickerReturn() for the topic, sesKayitReturn() for a recording, mediaRefresh() for changed
 * media. m_mediaKind says whether the medium is an image or a sound, and yeniResimDurum in the
 * shared media object whether there is a new file to upload. soruGonderBtnEvent() calls send()
 * once validationText() finds nothing missing.
 */
#include "screens/questions/cevapPanel.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "app/serviceRequest.h"
#include "app/userActions.h"
#include "platform/core/console.h"
#include "platform/display/textFit.h"
#include "platform/display/tween.h"
#include "platform/platform.h"
#include "platform/widget/scrollView.h"
#include "screens/questions/sesKaydetDialog.h"
#include "ui/loadingSpinner.h"
#include "ui/noteBox.h"
#include "ui/palette.h"
#include "ui/photoFrame.h"
#include "ui/photoPipeline.h"
#include "ui/pickerDialog.h"
#include "ui/sendCancelButtons.h"
#include "ui/textFieldRules.h"

#include <filesystem>

namespace kv {

namespace {

constexpr double kPadding = 34;
constexpr double kNoteHeight = 220;
constexpr double kGap = 30;
constexpr double kCategoryTextSize = 30;
constexpr double kUnderlineGap = 5;

// A recording that cannot be sent: missing, unreadable or without a single sample.
bool isSendableSound(const std::string& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A file of exactly 44 bytes still fails; 45 is the smallest size that passes. A missing file
    // sets ec instead of throwing.
    return !ec && size > 44;
}

} // namespace

// y is the running top of the next part: the chooser stands at 30, the photo frame at 150, and the
// places below depend on the frame's height.
CevapPanel::CevapPanel(ScrollView& scroll, CevapPanelSpec setup) : m_scroll(scroll), m_spec(std::move(setup))
{
    // From here on m_spec.media is not null, so the other methods use it without a test. The flag
    // starts as false, which in an edit means that send() leaves the file out.
    if (!m_spec.media)
        m_spec.media = std::make_shared<nlohmann::json>(nlohmann::json::object());
    (*m_spec.media)["yeniResimDurum"] = false;

    const double width = platform().stage->actualContentArea().width / 1.1;
    m_card = m_scroll.content().add<Group>();
    m_cardY = 30;
    m_card->setPosition((m_scroll.contentSize().width - width) / 2, m_cardY);
    // Made first with a provisional height; setSize() below gives the real one once y is known.
    auto* background = m_card->add<RectShape>(width, 100);
    background->setAnchor(0, 0);

    double y = kGap;
    buildChooser(*m_card, width, y);
    y += 120;

    PhotoFrameSpec frame;
    frame.promptImage = "images/fotografCekVeyaYukleBtnOgretmen.png";
    frame.scrollView = &m_scroll;
    frame.onTap = [this] { fotoCekYukleEvent(); };
    m_frame = m_card->add<PhotoFrame>(frame);
    m_frame->setPosition((width - m_frame->frameSize().width) / 2, y);
    y += m_frame->frameSize().height + kGap;

    buildNote(*m_card, width, y);
    y += kNoteHeight + kGap;

    addSendCancelButtons(*m_card, {.centreX = width / 2,
                                   .top = y,
                                   .gap = 20,
                                   .sendLabel = m_spec.edit ? "Kaydet" : "Gönder",
                                   .onSend = [this] { soruGonderBtnEvent(); },
                                   .onCancel =
                                       [this] {
                                           if (m_spec.onVazgec)
                                               m_spec.onVazgec();
                                       }});
    y += SendCancelButtons::kHeight + kGap;

    background->setSize(width, y);
    // The card's top, its height and 100 of room below: a card 900 high gives 30 + 900 + 100 =
    // 1030.
    m_scroll.setScrollHeight(m_cardY + y + 100);

    // An edit starts from the stored answer. This has to follow the build calls, which create the
    // text, the underline and the note; a missing name, catID or content leaves the built value in
    // place.
    if (m_spec.edit) {
        const std::string name = textOf(m_spec.category, "name");
        if (!name.empty())
            setFittedText(*m_categoryText, name, categoryFit());
        if (const nlohmann::json* id = field(m_spec.category, "catID"))
            m_chosenCategory = *id;
        m_underline->setY(m_categoryText->y() + m_categoryText->height() + kUnderlineGap);
        const std::string note = textOf(m_spec.answer, "content");
        if (!note.empty())
            m_note->setText(note);
        requestCategories();
    }
}

CevapPanel::~CevapPanel() = default;

// The chosen topic takes one line left of its icon: the note frame sits right under it.
TextFit CevapPanel::categoryFit() const
{
    return {.maxWidth = m_categoryText->wrapWidth(), .designSize = kCategoryTextSize};
}

// With a card 600 wide, inner is 600 - 68 = 532, the text may take 472 and the icon sits at 512,
// so the two do not meet.
void CevapPanel::buildChooser(Group& card, double width, double top)
{
    const double inner = width - 2 * kPadding;
    auto* chooser = card.add<Group>();
    chooser->setId("dersSecBtn");
    chooser->setPosition(kPadding, top);
    auto* hit = chooser->add<RectShape>(inner, 90);
    hit->setAnchor(0, 0);
    // The area is fully transparent, so it is made hit-testable explicitly to take the taps for
    // the whole chooser.
    hit->setFill(Color{1, 1, 1, 0});
    hit->setHitTestable(true);
    m_categoryText = chooser->add<TextObject>(
        kCategoryPrompt,
        TextStyle{"fonts/Roboto-Regular.ttf", kCategoryTextSize, palette::kChoiceText, TextAlign::Left}, inner - 60);
    m_categoryText->setId("cevapKonuText");
    m_categoryText->setAnchor(0, 0);
    m_categoryText->setPosition(0, 20);
    m_underline = chooser->add<RectShape>(inner, 2);
    m_underline->setAnchor(0, 0);
    m_underline->setPosition(0, m_categoryText->y() + m_categoryText->height() + kUnderlineGap);
    m_underline->setFill(palette::kChoiceUnderline);
    m_classIcon = chooser->add<ImageObject>("images/sinificon.png", 32, 20);
    m_classIcon->setPosition(inner - 20, 40);
    m_classIcon->setVisible(false);
    // Holds the icon's place until onCategories() has the topics.
    m_spinner = addLoadingSpinner(*chooser, inner - 20, 40, 0.4);
    // A touch handed over to the scroll view goes no further here; otherwise it counts as a tap if
    // it ends inside the area.
    hit->setOnTouch([this, hit](const TouchEvent& e) {
        if (handOverIfMoved(m_scroll, e))
            return true;
        if (e.phase == TouchPhase::Ended && hit->contentBounds().contains({e.x, e.y}))
            dersSecBtnEvent();
        return true;
    });
}

void CevapPanel::buildNote(Group& card, double width, double top)
{
    m_noteBox = std::make_unique<NoteBox>(card, NoteBoxOptions{.x = kPadding,
                                                               .y = top,
                                                               .width = width - 2 * kPadding,
                                                               .height = kNoteHeight,
                                                               .label = kNotePlaceholder,
                                                               .ignoring = [this] { return m_pickerOpen; }});
    // Points into m_noteBox, so it is good as long as the box lives.
    m_note = &m_noteBox->field();
}

// m_categoryLabels has no value until a list has arrived, and m_categoriesRequested covers the
// time in between, so repeated calls do not send a second request.
void CevapPanel::requestCategories()
{
    if (m_categoryLabels || m_categoriesRequested)
        return;
    m_categoriesRequested = true;
    ServiceRequest::get("class/lecture/" + idText(m_spec.classLectureID) + "/category/list")
        .withoutIndicator()
        .guardedBy(m_life)
        .onAnswer([this](const ServiceAnswer& a) { onCategories(a); })
        .onNetworkError([this] { m_categoriesRequested = false; }) // the next take may ask again
        .send();
}

// Both lists are built aside and moved in together, so they stay parallel; an entry without catID
// is left out of both. An empty array counts as loaded, and dersSecBtnEvent() then shows its
// alert.
void CevapPanel::onCategories(const ServiceAnswer& answer)
{
    if (answer.is404)
        return;
    if (!answer.json || !answer.json->is_array()) {
        consoleLine("soruCevaplaSayfa: konu listesi okunamadı");
        return;
    }
    std::vector<std::string> labels;
    nlohmann::json ids = nlohmann::json::array();
    for (const auto& category : *answer.json) {
        const nlohmann::json* id = field(category, "catID");
        if (!id)
            continue;
        labels.push_back(textOf(category, "name"));
        ids.push_back(*id);
    }
    m_categoryLabels = std::move(labels);
    m_categoryIDs = std::move(ids);
    m_classIcon->setVisible(true);
    if (m_spinner) {
        m_spinner->removeSelf();
        m_spinner = nullptr;
    }
}

void CevapPanel::dersSecBtnEvent()
{
    addAction("dersSecBtn");
    if (m_pickerOpen || !m_categoryLabels)
        return;
    if (m_categoryLabels->empty()) {
        platform().natives->showAlert("Uyarı!", "Des konuları henüz yüklenmedi.", {"Tamam"});
        return;
    }
    m_pickerOpen = true;
    PickerRequest request;
    request.labels = *m_categoryLabels;
    request.IDs = m_categoryIDs;
    request.title = "Ders Konusu Seçin";
    request.textfield = m_categoryText;
    openPickerDialog(request, 250);
    // Dims and locks the note behind the dialog; pickerHide() undoes it.
    fadeNote(0.3, false);
}

// An empty text means nothing was picked, and the earlier topic stays. Otherwise the underline
// follows the fitted text's height: top 20 and height 36 put it at 20 + 36 + 5 = 61.
void CevapPanel::pickerHide()
{
    const auto& vars = globalVars();
    if (!vars.pickerSecimText.empty()) {
        setFittedText(*m_categoryText, vars.pickerSecimText, categoryFit());
        m_chosenCategory = vars.pickerSecimID;
        m_underline->setY(m_categoryText->y() + m_categoryText->height() + kUnderlineGap);
    }
    fadeNote(1, true);
}

void CevapPanel::pickerReturn()
{
    // Until this falls, the chooser ignores taps, even after pickerHide() has restored the note.
    m_pickerOpen = false;
}

// An empty frame offers the choice of media, a recording reopens the voice dialog, and anything
// else goes to the preview. The sound branch depends on hasPhoto() being true for the picture that
// showSound() puts in the frame.
void CevapPanel::fotoCekYukleEvent()
{
    if (!m_frame->hasPhoto()) {
        showMediaSourceChoice(m_life.whileAlive([this](int button) { secimYapildi(button); }));
        return;
    }
    if (m_mediaKind == "sound") {
        fadeNote(0.3, false);
        openVoiceDialog(true);
        return;
    }
    if (m_spec.onPreview)
        m_spec.onPreview();
}

void CevapPanel::secimYapildi(int button)
{
    // Button 1 is the recording. Other buttons go to photoSourceFor(), and one without a source
    // ends the method with nothing changed.
    if (button == 1) {
        m_mediaKind = "sound";
        m_note->setEditable(false);
        openVoiceDialog(false);
        return;
    }
    const auto source = photoSourceFor(button);
    if (!source)
        return;
    m_mediaKind = "image";
    capturePhoto(*source, globalVars().cacheResimID, m_life.whileAlive([this](const std::optional<std::string>& path) {
        // Without a path the frame stays empty, so validationText() goes on asking for media.
        if (!path)
            return;
        showPhoto(*path);
        auto& media = *m_spec.media;
        // Name and directory are stored apart and joined again in mediaRefresh(). The directory is
        // the temporary one, so the captured file has to lie there to be found.
        media["dosyaAdi"] = std::filesystem::path(*path).filename().string();
        media["dosyaYolu"] = platform().files->dir(BaseDir::Temporary);
        media["yeniResimDurum"] = true;
    }));
}

void CevapPanel::openVoiceDialog(bool existing)
{
    if (m_spec.onVoiceDialog)
        m_spec.onVoiceDialog();
    SesKaydetParams params;
    params.kayit = existing;
    // A present recording passes on its length; its file name and extension go along just in an
    // edit.
    if (existing) {
        params.questionEditParam = m_spec.edit;
        params.saniye = m_recordingSeconds;
        if (m_spec.edit) {
            params.sesAdi = m_soundFile;
            params.sesUzantisi = m_soundExtension;
        }
    }
    m_voiceDialogOpen = true;
    openSesKaydetDialog(params);
}

// An empty fileName means there is no recording: the prompt comes back and m_mediaKind is reset.
// Otherwise the file is marked as new, so that send() attaches it also in an edit. The seconds
// lose their fraction: 12.9 becomes 12.
void CevapPanel::sesKayitReturn(const std::string& fileName, double seconds, const std::string& extension)
{
    m_voiceDialogOpen = false;
    fadeNote(1, true);
    m_recordingSeconds = static_cast<int>(seconds);
    m_frame->clearPhoto();
    m_frame->setPromptVisible(false);
    if (fileName.empty()) {
        globalVars().sayfa = "";
        m_mediaKind.reset();
        m_frame->setPromptVisible(true);
        return;
    }
    (*m_spec.media)["yeniResimDurum"] = true;
    m_soundFile = fileName;
    m_soundExtension = extension;
    showSound();
}

// The clip area must have a clip rectangle, since its size sets the picture's. The height keeps
// the ratio 415 to 560: a width of 280 gives 207.5.
void CevapPanel::showSound()
{
    m_frame->clearPhoto();
    Group& clip = m_frame->clipArea();
    const auto area = *clip.clip();
    auto* image = clip.add<ImageObject>("images/sesCerceve.png", area.width, area.width * 415.0 / 560.0);
    image->setId("sesCerceve");
    image->setPosition(area.width / 2, area.height / 2);
    m_frame->setPromptVisible(false);
    m_mediaKind = "sound";
}

void CevapPanel::showPhoto(const std::string& path)
{
    // The kind changes just when the frame took the file, so a photo that fails to show is not
    // counted as an image.
    if (m_frame->showPhoto(path))
        m_mediaKind = "image";
}

void CevapPanel::emptyFrame()
{
    m_frame->clearPhoto();
    m_mediaKind.reset();
}

// sayfa tells why the media may have changed. After a deletion the frame is emptied and the value
// is used up; after the showcase the photo is put back from its path or from fallbackPhoto(). With
// any other value an edit shows the media named in m_spec.media, by the answer's fileType, and a
// new answer changes nothing.
void CevapPanel::mediaRefresh()
{
    auto& vars = globalVars();
    if (vars.sayfa == "questionImageShowcaseResimSil") {
        vars.sayfa = "";
        emptyFrame();
        fadeNote(1, true);
        return;
    }
    if (vars.sayfa == "questionImageShowcase") {
        emptyFrame();
        fadeNote(1, true);
        std::optional<std::string> photo;
        if (m_spec.edit) {
            const auto& media = *m_spec.media;
            const std::string path =
                (std::filesystem::path(textOf(media, "dosyaYolu")) / textOf(media, "dosyaAdi")).string();
            // The frame is already empty here, so a file that is no usable photo leaves it empty.
            if (isUsablePhoto(path))
                photo = path;
        } else {
            photo = fallbackPhoto();
        }
        if (photo)
            showPhoto(*photo);
        return;
    }
    if (!m_spec.edit)
        return;
    const auto& media = *m_spec.media;
    const std::string name = textOf(media, "dosyaAdi");
    if (textOf(m_spec.answer, "fileType") == "image") {
        showPhoto((std::filesystem::path(textOf(media, "dosyaYolu")) / name).string());
    } else if (textOf(m_spec.answer, "fileType") == "sound") {
        m_soundFile = name;
        // Takes the last three characters: "kayit.wav" gives "wav". A name shorter than three is
        // used whole, which keeps substr() in range.
        m_soundExtension = name.size() >= 3 ? name.substr(name.size() - 3) : name;
        showSound();
    }
}

void CevapPanel::clearKeyboard()
{
    m_noteBox->clearKeyboard();
}

// Opacity and editability change together: 0.3 goes with a locked note, 1 with an open one.
void CevapPanel::fadeNote(double alpha, bool editable)
{
    m_note->setEditable(editable);
    Tweens::to(m_note, TweenSpec{.alpha = alpha, .time = 200});
}

// An empty result means the answer may be sent. Each missing part begins with a line break, so the
// text can be appended to the alert's sentence. The topic counts as missing while the prompt is
// still displayed.
std::string CevapPanel::validationText() const
{
    std::string missing;
    if (m_categoryText->text() == kCategoryPrompt)
        missing += "\nKONU SEÇİMİ";
    // In an edit, a stored sound is not looked for on disk until a new recording replaces it,
    // since send() would not upload it.
    bool media = m_frame->hasPhoto();
    // A recording that disappeared from the temporary directory is as good as none.
    if (media && m_mediaKind == "sound" && (!m_spec.edit || flagOf(*m_spec.media, "yeniResimDurum")))
        media = isSendableSound(platform().files->path(m_soundFile, BaseDir::Temporary));
    if (!media)
        missing += "\nMEDYA YÜKLEYİN";
    return missing;
}

void CevapPanel::soruGonderBtnEvent()
{
    addAction("soruGonderBtn");
    if (const std::string missing = validationText(); !missing.empty()) {
        platform().natives->showAlert("Hata", "Bu alanları boş bırakmayın" + missing, {"Tamam"});
        return;
    }
    send();
}

// Expects validationText() to have passed, because with a file any kind other than "image" goes
// out as a sound. An edit without new media sends the fields alone.
void CevapPanel::send()
{
    MultipartBody body;
    const bool withFile = !m_spec.edit || flagOf(*m_spec.media, "yeniResimDurum");
    if (withFile) {
        if (m_mediaKind == "image") {
            const auto upload = prepareUpload(m_frame->photoPath());
            // Preparing the photo can still fail after validation; the alert then ends the attempt
            // before anything is sent.
            if (!upload) {
                platform().natives->showAlert("Hata", "Bu alanları boş bırakmayın\nMEDYA YÜKLEYİN", {"Tamam"});
                return;
            }
            body.addFile("answerPhoto", upload->path, "image/jpeg", upload->fileName);
        } else {
            // The recording is read from the temporary directory, and its type is made from the
            // extension: "wav" gives "sound/wav".
            body.addFile("answerSound", platform().files->path(m_soundFile, BaseDir::Temporary),
                         "sound/" + m_soundExtension, m_soundFile);
        }
    }
    body.addField("catID", idText(m_chosenCategory));
    body.addField("questionID", idText(m_spec.questionID));
    if (m_spec.edit)
        body.addField("answerID", textOf(m_spec.answer, "answerID"));
    // The placeholder is the field's own text, so it is compared here to keep it from being sent
    // as a note.
    if (m_note->text() != kNotePlaceholder)
        body.addField("content", m_note->text());

    ServiceRequest::upload(m_spec.edit ? "question/answer/edit" : "question/answer/post", std::move(body))
        .keyedBy(m_sendKey)
        .guardedBy(m_life)
        .onSuccess([this](const ServiceAnswer& a) {
            // onSent runs when the alert is answered, not when the upload succeeds, and just if
            // the panel still exists by then.
            platform().natives->showAlert("Tebrikler", a.message(), {"Tamam"}, m_life.whileAlive([this](int) {
                if (m_spec.onSent)
                    m_spec.onSent();
            }));
        })
        .send();
}

} // namespace kv
