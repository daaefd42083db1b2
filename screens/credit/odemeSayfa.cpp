/*
 * Shows the chosen package with a card form, posts the card data and opens the bank page the
 * service answers with. onCreate() leads through pictureReady(), with or without a picture, to
 * buildForm(), so the form does not exist while the picture is loading and other methods test
 * m_form first. pay() leads to onBought(), which stores the page as a file, and on to
 * openBankPage(); from there the addresses the page asks for decide between the form and the home
 * page. leaveCleanly() clears up on hide and again on destroy.
 */
#include "screens/credit/odemeSayfa.h"

#include "app/globals.h"
#include "app/imageDownload.h"
#include "app/jsonRead.h"
#include "app/serviceRequest.h"
#include "platform/core/console.h"
#include "platform/display/tween.h"
#include "platform/platform.h"
#include "platform/widget/scrollView.h"
#include "screens/credit/cardForm.h"
#include "screens/credit/creditRules.h"
#include "screens/credit/eksikProfilPanel.h"
#include "ui/headerBar.h"
#include "ui/pickerDialog.h"

namespace kv {

namespace {

constexpr double kPictureGap = 20;

} // namespace

OdemeSayfa::OdemeSayfa() : AppScreen("/odeme") {}

OdemeSayfa::~OdemeSayfa() = default;

void OdemeSayfa::onCreate(Group& view, const nlohmann::json& params)
{
    m_view = &view;
    const nlohmann::json* id = field(params, "creditPackageID");
    m_packageID = id ? *id : nlohmann::json("");

    m_formLayer = view.add<Group>();
    HeaderBarOptions header;
    header.withCard = false;
    header.onBack = [this] { geriBtnReleased(); };
    m_headerHeight = buildHeaderBar(*m_formLayer, std::move(header)).height;
    // Added after m_formLayer so that the panel lies in front, although the picture and the form
    // are added later than the panel itself.
    m_panelLayer = view.add<Group>();

    const nlohmann::json& userInfo = objectOf(globals().userData, "userInfo");
    if (const MissingProfile missing = missingProfile(userInfo); missing.any()) {
        EksikProfilHost host;
        host.openPicker = [this](const PickerRequest& r) { openPicker(r); };
        host.done = [this] {
            // The panel stays alive (it is running this) until the screen goes; it only leaves the view.
            if (m_panel)
                m_panel->remove();
        };
        m_panel = std::make_unique<EksikProfilPanel>(*m_panelLayer, userInfo, missing, std::move(host));
    }

    // Stays on until pictureReady() switches it off, which the early exit below reaches too. That
    // exit must return, or pictureReady() could run twice and build a second form.
    platform().natives->setActivityIndicator(true);
    const std::string picture = textOf(params, "gorsel");
    if (picture.empty() || !localImageName(picture, kMarkerCreditPackages)) {
        consoleLine("odemeSayfa: the package has no usable picture");
        pictureReady(std::nullopt);
        return;
    }
    downloadImage(picture, kMarkerCreditPackages,
                  life().whileAlive([this](const std::optional<std::string>& path) { pictureReady(path); }));
}

void OdemeSayfa::pictureReady(const std::optional<std::string>& path)
{
    platform().natives->setActivityIndicator(false);
    const auto& stage = *platform().stage;
    const double width = stage.contentWidth();
    double top = stage.actualContentArea().y + m_headerHeight + kPictureGap;
    if (path) {
        const double pictureWidth = width / 1.1;
        double height = pictureWidth / 2;
        // Without a readable size the picture is shown half as tall as wide. With a content width
        // of 1100 it is 1000 wide, a file of 800 x 600 makes it 750 tall, and the form starts 770
        // lower.
        if (const auto px = platform().images->sizeOf(*path); px && px->width > 0 && px->height > 0)
            height = pictureWidth * px->height / px->width;
        auto* image = m_formLayer->add<ImageObject>(*path, pictureWidth, height, BaseDir::Temporary);
        image->setId("paketGorsel");
        image->setAnchor(0.5, 0);
        image->setPosition(width / 2, top);
        image->setAlpha(0);
        TweenSpec fade;
        fade.alpha = 1.0;
        fade.time = 200;
        Tweens::to(image, std::move(fade));
        top += height + kPictureGap;
    } else {
        // Without its picture the package can still be bought: the form comes right under the header.
        consoleLine("Network error - download failed");
    }
    buildForm(top);
}

void OdemeSayfa::buildForm(double top)
{
    const auto& stage = *platform().stage;
    const Rect area = stage.actualContentArea();
    ScrollViewSpec setup;
    setup.width = stage.contentWidth();
    // A tall picture can leave little or no room, so the view is at least 100 tall: with the area
    // ending at 1200 and top at 1150 it gets 100, not 50.
    setup.height = std::max(100.0, area.y + area.height - top);
    setup.onScroll = [this](const TouchEvent& e) {
        if (e.phase == TouchPhase::Moved && m_form)
            m_form->showMirrors();
    };
    m_scroll = m_formLayer->add<ScrollView>(setup);
    m_scroll->setId("odemeScroll");
    m_scroll->setAnchor(0, 0);
    m_scroll->setPosition(0, top);

    CardFormHost host;
    host.openPicker = [this](const PickerRequest& r) { openPicker(r); };
    host.closePicker = [this] {
        if (m_pickerOpen)
            platform().screens->hideOverlay();
    };
    host.pay = [this](const CardFormInput& form) { pay(form); };
    host.vazgec = [this] { confirmLeaving(); };
    m_form = std::make_unique<CardForm>(*m_scroll, 0, std::move(host));
    m_scroll->setScrollHeight(m_form->height() + 40);
}

void OdemeSayfa::openPicker(const PickerRequest& request)
{
    // One dialog at a time, whether the form or the panel asks. The flag stays set through
    // pickerHide() and falls in pickerReturn(); until then further requests are dropped.
    if (m_pickerOpen || !isActive())
        return;
    m_pickerOpen = true;
    setOverlayOpen(true);
    visibleKapat();
    openPickerDialog(request, 300);
}

void OdemeSayfa::pickerHide()
{
    platform().natives->setKeyboardFocus(nullptr);
    visibleAc();
    // It is not recorded whether the panel or the form opened the dialog, so both are told.
    if (m_panel)
        m_panel->pickerHide();
    if (m_form)
        m_form->takePickerChoice();
}

void OdemeSayfa::pickerReturn()
{
    m_pickerOpen = false;
    setOverlayOpen(false);
}

// Sent at most once because a repeated request could buy the package twice. The answer is tied to
// the screen being alive and current. A success is not yet a payment: it brings the bank's page,
// and the outcome comes from there.
void OdemeSayfa::pay(const CardFormInput& form)
{
    if (!isActive())
        return;
    // Card data travel in this body only; the request writes nothing of it to the console.
    ServiceRequest::post("credit/package/buy/" + idText(m_packageID), {{"cardHolder", form.holder},
                                                                       {"cardNumber", form.number},
                                                                       {"cardMonth", form.month},
                                                                       {"cardYear", form.year},
                                                                       {"cardCvc", form.cvc}})
        .named("credit/package/buy")
        .sentAtMostOnce()
        .guardedBy(life())
        .onlyWhile([this] { return isCurrent(); })
        .refusalTitle("Hata")
        .onSuccess([this](const ServiceAnswer& answer) { onBought(answer); })
        .onOther([](const ServiceAnswer& answer) {
            if (answer.json && answer.firstError())
                platform().natives->showAlert("Hata", *answer.firstError(), {"Tamam"});
            else
                consoleLine("credit/package/buy: unreadable answer (HTTP " + std::to_string(answer.httpStatus) + ")");
        })
        .send();
}

void OdemeSayfa::onBought(const ServiceAnswer& answer)
{
    const nlohmann::json* html = field(answer.record(), "htmlData");
    if (!html || !html->is_string() || textOf(answer.record(), "htmlData").empty()) {
        consoleLine("credit/package/buy: accepted without a bank page (no htmlData); the form stays");
        return;
    }
    const std::string page = textOf(answer.record(), "htmlData");
    if (page.size() > kMaxBankPageBytes) {
        consoleLine("credit/package/buy: a bank page of " + std::to_string(page.size()) +
                    " bytes is not shown (at most " + std::to_string(kMaxBankPageBytes) + ")");
        return;
    }
    // Kept in a member because this answer is gone by the time the bank reports PaymentDone.
    m_paidMessage = answer.message();
    // The web view gets a file name and a directory, not the text, so the page has to be written
    // before openBankPage() runs.
    if (!platform().files->writeTextAtomic(kBankPageFile, BaseDir::Temporary, page)) {
        consoleLine(std::string("File error: ") + kBankPageFile + " could not be written");
        return;
    }
    openBankPage();
}

void OdemeSayfa::openBankPage()
{
    if (m_form)
        m_form->showMirrors();
    const Rect area = platform().stage->actualContentArea();
    // Added to m_view itself, so that it covers the form layer and the panel layer alike.
    auto* layer = m_view->add<ImageObject>("images/odemeSayfa/seffafBg.png", area.width, area.height);
    layer->setId("odemeTouchLayer");
    layer->setAnchor(0, 0);
    layer->setPosition(area.x, area.y);
    layer->setOnTouch([](const TouchEvent&) { return true; });
    // It only keeps fingers off the form while the page is up: nothing to announce or reach by Tab.
    layer->setAccessibleRole(AccessibleRole::Ignored);
    m_touchLayer = layer;

    WebPageInfo page;
    page.file = kBankPageFile;
    page.baseDir = platform().files->dir(BaseDir::Temporary);
    page.x = area.x;
    page.y = area.y;
    page.width = area.width;
    page.height = area.height;
    // The first callback answers whether the page may load an address; once the screen is gone it
    // answers false without touching members. The second logs an error and closes the page, which
    // leaves the student on the form.
    platform().natives->showWebPage(
        page,
        [this, watch = life().watch()](const std::string& url) { return watch.alive() && bankNavigationAsked(url); },
        life().whileAlive([this](const std::string& error) {
            consoleLine("bank page: " + error);
            closeBankPage();
        }));
}

// Returning true lets the address load. The closing markers return false, since they are signals
// to the app and not pages to show.
bool OdemeSayfa::bankNavigationAsked(const std::string& url)
{
    switch (bankNavigation(url)) {
    case BankNavigation::Allow:
        return true;
    case BankNavigation::BackToForm:
        closeBankPage();
        return false;
    case BankNavigation::PaymentDone: {
        closeBankPage();
        // The home shows the new balance; the student is told why, as after a prepaid card. The alert
        // belongs to no screen, so it stays over the home that slides in.
        const std::string message = m_paidMessage.empty() ? kPaidFallbackMessage : m_paidMessage;
        platform().screens->gotoScreen("homePage", {Effect::SlideFromLeft, 400, nlohmann::json::object()});
        platform().natives->showAlert("Tebrikler!", message, {"Tamam"});
        return false;
    }
    }
    return false;
}

// The touch layer has to go along with the page, or the form would stay out of reach; clearing the
// pointer lets a second call pass over it.
void OdemeSayfa::closeBankPage()
{
    platform().natives->closeWebPage();
    if (m_touchLayer) {
        m_touchLayer->removeSelf();
        m_touchLayer = nullptr;
    }
}

void OdemeSayfa::backKeyAction()
{
    // The first press closes the bank page and keeps the form; a press with no page open asks
    // before leaving.
    if (isBankPageOpen()) {
        closeBankPage();
        return;
    }
    confirmLeaving();
}

void OdemeSayfa::sahneGeriGit()
{
    confirmLeaving();
}

void OdemeSayfa::confirmLeaving()
{
    if (!isActive())
        return;
    platform().natives->showAlert(
        "Uyarı!", "Ödeme yapamadan çıkmak istediğinize emin misiniz ?", {"Tamam", "İptal"},
        life().whileAlive([this](int button) {
            // Answer 1 leaves, another one changes nothing. The screen can have changed while the
            // alert was open, so isCurrent() is asked here as well.
            if (button == 1 && isCurrent())
                platform().screens->gotoScreen("krediSayfa", {Effect::SlideFromLeft, 400, nlohmann::json::object()});
        }));
}

// Runs on hide and again on destroy, so its steps must bear repeating. The page is closed before
// its file is deleted, and the panel returns at once if it has already left the view.
void OdemeSayfa::leaveCleanly()
{
    if (isBankPageOpen())
        closeBankPage();
    // The bank page may carry the payment's details: it does not outlive the screen.
    platform().files->remove(kBankPageFile, BaseDir::Temporary);
    if (m_form)
        m_form->removeListeners();
    if (m_panel)
        m_panel->removeListeners();
}

void OdemeSayfa::onWillHide()
{
    leaveCleanly();
}

void OdemeSayfa::onDestroy()
{
    leaveCleanly();
}

} // namespace kv
