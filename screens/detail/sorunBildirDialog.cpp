/*
 * Collects one reason for a report and sends it, from a view built in layers: the dimmer, the
 * dialog picture with its field and buttons, and a chooser group that exists only while the list
 * is open. The row taken in the chooser becomes m_reason, and send() posts it with the questionID
 * read in create(). m_chooser and m_closing decide what input may do: the first sends the back key
 * to the list before the dialog, the second stops the field and the buttons once the dialog is
 * leaving. Cancel, the back key and an answered report leave through close(), after which hide()
 * detaches the handlers and then calls the screen below.
 */
#include "screens/detail/sorunBildirDialog.h"

#include "app/jsonRead.h"
#include "app/serviceRequest.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/display/touch.h"
#include "platform/display/tween.h"
#include "platform/platform.h"
#include "platform/widget/imageButton.h"
#include "platform/widget/pressable.h"
#include "platform/widget/scrollView.h"
#include "ui/appScreen.h"
#include "ui/palette.h"
#include "ui/typography.h"

namespace kv {

namespace {

constexpr double kDialogTop = 300; // dialog.png is 620 x 680, centred on the 1280-high content
constexpr double kFieldWidth = 540;
constexpr double kFieldHeight = 90;
// The buttons are placed at cx - 270 and cx + 10, so they start 280 apart and a 260-wide button
// leaves exactly this gap.
constexpr double kButtonGap = 20;

TextStyle style(const char* font, double size, Color colour, TextAlign align = TextAlign::Center)
{
    return TextStyle{font, size, colour, align};
}

// Null when there is no parent or the parent is not an AppScreen, so the caller has to check the
// result.
AppScreen* screenBelow()
{
    return dynamic_cast<AppScreen*>(platform().screens->overlayParent());
}

// Touches released on the dialog's own surfaces only take the keyboard away.
bool clearsFocus(const TouchEvent& e, bool consumed)
{
    if (e.phase == TouchPhase::Ended)
        platform().natives->setKeyboardFocus(nullptr);
    return consumed;
}

} // namespace

void openSorunBildirDialog(const std::string& questionID)
{
    // create() reads the id back under this same key, so the two names have to change together.
    platform().screens->showOverlay(kSorunBildirDialog,
                                    {Effect::SlideUp, 300, nlohmann::json{{"questionID", questionID}}});
}

SorunBildirDialog::~SorunBildirDialog() = default;

void SorunBildirDialog::create(Group& view, const nlohmann::json& params)
{
    m_view = &view;
    view.setAccessibleName("RAPOR ET");
    m_questionID = idOf(params, "questionID");
    buildDialog(view);
    // The back key undoes one layer at a time: with the list open the first press closes the list
    // and the next one the dialog.
    m_keys = std::make_unique<OverlayBackKey>([this] {
        if (isChooserOpen())
            closeChooser();
        else
            close();
    });
}

// Everything is placed by offsets from kDialogTop and the centre line, and added back to front:
// the dimmer first, then the picture, then what lies on it.
void SorunBildirDialog::buildDialog(Group& view)
{
    const Stage& stage = *platform().stage;
    const double cx = stage.contentWidth() / 2;
    const Rect area = stage.actualContentArea();

    // Sized and placed by the actual content area, whose origin need not be 0, 0, so the dimming
    // covers the screen beyond the nominal content as well.
    m_dimmer = view.add<ImageObject>("sorunBildirDialog/images/seffafBg.png", area.width, area.height);
    m_dimmer->setAnchor(0, 0);
    m_dimmer->setPosition(area.x, area.y);
    m_dimmer->setAlpha(0);
    // The dimmer stays at alpha 0 until show() fades it in; this lets it take touches while it
    // cannot be seen yet.
    m_dimmer->setHitTestable(true);
    m_dimmer->setOnTouch([](const TouchEvent& e) { return clearsFocus(e, false); });

    m_dialog = view.add<ImageObject>("sorunBildirDialog/images/dialog.png");
    m_dialog->setAnchor(0.5, 0);
    m_dialog->setPosition(cx, kDialogTop);
    m_dialog->setOnTouch([](const TouchEvent& e) { return clearsFocus(e, true); });

    view.add<ImageObject>("sorunBildirDialog/images/dialogIcon.png")->setPosition(cx, kDialogTop + 75);
    view.add<TextObject>("RAPOR ET", style(typography::kBold, 27, palette::kBlack))->setPosition(cx, kDialogTop + 150);
    view.add<TextObject>("BU CEVAP HAKKINDA BİRŞEYLERİN YANLIŞ OLDUĞUNU DÜŞÜNÜYORSAN BİZE BİLDİR",
                         style(typography::kRegular, typography::kSmall, palette::kBlack), kFieldWidth)
        ->setPosition(cx, kDialogTop + 240);

    PressableSpec field;
    field.id = "sorunKonuBtn";
    field.onRelease = [this](const TouchEvent&) {
        // A second chooser would overwrite m_chooser and leave the first one on the view with
        // nothing left to remove it.
        if (!isChooserOpen() && !m_closing)
            openChooser();
    };
    auto* reasonField = view.add<Pressable>(std::move(field));
    reasonField->setPosition(cx - kFieldWidth / 2, kDialogTop + 350);
    auto* box = reasonField->add<RectShape>(kFieldWidth, kFieldHeight);
    box->setAnchor(0, 0);
    box->setFill(palette::kFieldBoxGrey);
    box->setStroke(palette::kFieldFrame, 2);
    m_reasonText =
        reasonField->add<TextObject>(kKonuSecin, style(typography::kBold, 31, palette::kFieldText, TextAlign::Left));
    // Anchored at its left edge, so reasons of different lengths all start 24 in from the frame.
    m_reasonText->setAnchor(0, 0.5);
    m_reasonText->setPosition(24, kFieldHeight / 2);
    reasonField->add<ImageObject>("sorunBildirDialog/images/okIcon.png")
        ->setPosition(kFieldWidth - 36, kFieldHeight / 2);
    m_reasonField = reasonField;

    const double buttonsY = kDialogTop + 510;
    const auto button = [&](const char* id, const char* image, const char* pressed, const char* label, double x,
                            std::function<void()> action) {
        ImageButtonSpec b;
        b.id = id;
        b.defaultImage = image;
        b.overImage = pressed;
        b.label = label;
        b.labelStyle = style(typography::kRegular, typography::kBody, palette::kWhite);
        // The check sits in this wrapper so that it holds for both buttons: a tap during the
        // closing neither sends nor cancels again.
        b.onRelease = [this, action = std::move(action)](const TouchEvent&) {
            if (!m_closing)
                action();
        };
        view.add<ImageButton>(std::move(b))->setPosition(x, buttonsY);
    };
    button("sorunGonderBtn", "sifreDegistirDialog/images/degistirBtn.png",
           "sifreDegistirDialog/images/degistirBtnHover.png", "Gönder", cx - kFieldWidth / 2, [this] { send(); });
    button("sorunVazgecBtn", "sifreDegistirDialog/images/vazgecBtn.png",
           "sifreDegistirDialog/images/vazgecBtnHover.png", "Vazgeç", cx + kButtonGap / 2, [this] {
               platform().natives->setKeyboardFocus(nullptr);
               close();
           });
}

// Builds the list anew for each opening, in a group added to the view last so that it lies over
// the dialog. Removing that one group takes away the backdrop, rows, bar and title together.
void SorunBildirDialog::openChooser()
{
    const Stage& stage = *platform().stage;
    const double w = stage.contentWidth();
    const double h = stage.contentHeight();
    const Rect area = stage.actualContentArea();
    m_chooser = m_view->add<Group>();

    auto* backdrop = m_chooser->add<ImageObject>("images/seffafBg.png", area.width, area.height);
    backdrop->setId("sorunNedenArka");
    backdrop->setAnchor(0, 0);
    backdrop->setPosition(area.x, area.y);
    // Every phase is consumed, so a touch beside the list does not reach the dialog underneath;
    // only the release closes the list.
    backdrop->setOnTouch([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::Ended)
            closeChooser();
        return true;
    });

    const double rowWidth = w / 1.3;
    const double windowWidth = w / 1.301;
    // Three reasons of 90 make 270, below the limit of 700, so the window is 270 high and locked.
    // Seven reasons (630) would still fit; from eight (720) on, the window stays at 700 and
    // scrolls.
    const double stackHeight = kReasonHeight * static_cast<double>(kSorunNedenleri.size());
    ScrollViewSpec window;
    window.width = windowWidth;
    window.height = std::min(stackHeight, kMaxWindowHeight);
    window.scrollHeight = stackHeight;
    window.locked = stackHeight <= kMaxWindowHeight;
    auto* list = m_chooser->add<ScrollView>(window);
    list->setAnchor(0, 0);
    // On the 1280-high content a 270-high window starts at (1280 - 270) / 2 = 505.
    const double windowTop = (h - window.height) / 2;
    list->setPosition((w - windowWidth) / 2, windowTop);

    for (std::size_t i = 0; i < kSorunNedenleri.size(); ++i) {
        PressableSpec setup;
        setup.id = "sorunNedeni-" + std::to_string(i + 1);
        setup.scroller = list;
        // The index is captured by value because the handler runs long after the loop has ended.
        // It counts from 0, while the identifier above counts from 1.
        setup.onRelease = [this, i](const TouchEvent&) { choose(i); };
        auto* row = list->content().add<Pressable>(std::move(setup));
        row->setPosition(0, kReasonHeight * static_cast<double>(i));
        auto* box = row->add<RectShape>(rowWidth, kReasonHeight);
        box->setAnchor(0, 0);
        box->setStroke(palette::kChoiceBorder, 2.4);
        auto* text =
            row->add<TextObject>(kSorunNedenleri[i], style(typography::kLight, typography::kBody, palette::kBlack));
        text->setPosition(rowWidth / 2, kReasonHeight / 2);
        // The row gets its fill only here, and box and text change together so that the label
        // keeps its contrast in both states.
        row->setPressLook([box, text](bool pressed) {
            box->setFill(pressed ? palette::kAccentTeal : palette::kWhite);
            text->setColor(pressed ? palette::kWhite : palette::kBlack);
        });
    }

    // Anchored at its bottom edge, the bar stands directly on the list: with windowTop at 505 it
    // spans 425 to 505, and the title 40 above the list lands in its middle, at 465.
    auto* bar = m_chooser->add<ImageObject>("images/dialogAltBar.png", windowWidth, 80);
    bar->setAnchor(0.5, 1);
    bar->setPosition(w / 2, windowTop);
    m_chooser
        ->add<TextObject>("RAPOR NEDENİNİ SEÇİN", style(typography::kRegular, typography::kBody, palette::kAccentTeal))
        ->setPosition(w / 2, windowTop - 40);
}

void SorunBildirDialog::closeChooser()
{
    if (!m_chooser)
        return;
    m_chooser->removeSelf();
    // isChooserOpen() reads this pointer, so clearing it is what frees the reason field and
    // returns the back key to the dialog.
    m_chooser = nullptr;
}

// The text shown in the field and the text kept for sending are the same string. Choosing again
// simply replaces it.
void SorunBildirDialog::choose(std::size_t index)
{
    m_reason = kSorunNedenleri[index];
    m_reasonText->setText(m_reason);
    closeChooser();
}

void SorunBildirDialog::send()
{
    // An empty m_reason means that no row has been chosen yet, so nothing is posted and the dialog
    // stays open.
    if (m_reason.empty()) {
        platform().natives->showAlert("Hata", "Lütfen geçerli bir konu seçin.", {"Tamam"});
        return;
    }
    // Either answer of the service closes the dialog once its alert is dismissed; no answer leaves the
    // dialog as it was, to send again or cancel.
    const auto closeAfterAlert = [this](const std::string& title, const std::string& text) {
        // The alert may be dismissed after the dialog has gone; whileAlive keeps the handler from
        // touching it then.
        platform().natives->showAlert(title, text, {"Tamam"}, m_life.whileAlive([this](int) {
            platform().natives->setKeyboardFocus(nullptr);
            close();
        }));
    };
    // The handlers hold their own copies of closeAfterAlert, since send() returns before the
    // answer comes. The guard drops an answer that arrives after hide() or destroy() has ended
    // m_life.
    ServiceRequest::post("question/report", {{"questionID", m_questionID}, {"content", m_reason}})
        .guardedBy(m_life)
        .onSuccess([closeAfterAlert](const ServiceAnswer& a) { closeAfterAlert("İşlem Başarılı", a.message()); })
        .onRefusal([closeAfterAlert](const ServiceAnswer& a) { closeAfterAlert("Hata", a.firstError().value_or("")); })
        .send();
}

void SorunBildirDialog::close()
{
    if (m_closing)
        return;
    // Set before the overlay is asked to hide, so that a second call returns early and cannot ask
    // for another hide.
    m_closing = true;
    platform().screens->hideOverlay(Effect::None, 0);
}

void SorunBildirDialog::show(Phase phase, const nlohmann::json& /*params*/)
{
    // Runs in the Will phase only, and not at all if create() has not made the dimmer.
    if (phase != Phase::Will || !m_dimmer)
        return;
    TweenSpec fadeIn;
    fadeIn.alpha = 1.0;
    // The fade starts at 250 ms and is complete at 450 ms, so the dialog is nearly through its 300
    // ms slide before the background darkens.
    fadeIn.delay = 250;
    fadeIn.time = 200;
    Tweens::to(m_dimmer, std::move(fadeIn));
}

// Takes the back key and the touch handlers off while the objects still exist; the null checks
// allow for a dialog that was never built.
void SorunBildirDialog::removeHandlers()
{
    if (m_keys)
        m_keys->remove();
    for (DisplayObject* o : {static_cast<DisplayObject*>(m_dimmer), static_cast<DisplayObject*>(m_dialog)})
        if (o)
            o->setOnTouch({});
    if (auto* field = dynamic_cast<Pressable*>(m_reasonField))
        field->detachHandlers();
}

void SorunBildirDialog::hide(Phase phase)
{
    if (phase == Phase::Will) {
        // Set here as well, for a hide that did not start in close(); the two buttons keep their
        // handlers and depend on this flag.
        m_closing = true;
        removeHandlers();
        return;
    }
    // The life ends before the screen below is told, so no late answer or alert can act on this
    // dialog once that screen has taken over.
    m_life.end();
    if (AppScreen* below = screenBelow())
        below->sorunBildirDialogReturn();
}

// Repeats the ending done in hide(), for a dialog destroyed without having been hidden.
void SorunBildirDialog::destroy()
{
    m_life.end();
    if (m_keys)
        m_keys->remove();
}

} // namespace kv
