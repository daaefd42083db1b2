/*
 * Assembles the signed-out screen and decides which tab and which account panel is visible.
 * onCreate() builds the header first, since that sets m_contentTop for the tabs, then the tabs
 * with the account panels, and handles a waiting password link last, because showing a panel needs
 * the panels and the bottom bar. The panels call back through WelcomeHost and share m_state with
 * the page. pickerOpen holds off tab and bar presses while the class picker is up, and m_cleanedUp
 * makes tabPressed(), showPanel() and the bar handlers do nothing once welcomeCleanUp() has run.
 */
#include "screens/account/welcomePage.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "app/serviceAccess.h"
#include "app/serviceRequest.h"
#include "app/userActions.h"
#include "platform/display/touch.h"
#include "platform/display/tween.h"
#include "platform/platform.h"
#include "platform/widget/scrollView.h"
#include "screens/account/forgotPasswordPanel.h"
#include "screens/account/loginPanel.h"
#include "screens/account/newPasswordPanel.h"
#include "screens/account/passwordLink.h"
#include "screens/account/registerPanel.h"
#include "screens/account/smsPanel.h"
#include "screens/account/welcomeBottomBar.h"
#include "screens/account/welcomeTabBar.h"
#include "ui/classList.h"
#include "ui/contactForm.h"
#include "ui/pickerDialog.h"
#include "ui/screenTitle.h"
#include "ui/textFieldRules.h"

namespace kv {

namespace {

constexpr double kHeaderHeight = 190;
constexpr double kHomePictureHeight = 360;
constexpr double kCardOverlap = 210; // the panel card covers the lower part of the home picture
constexpr double kPanelWidth = 600;
constexpr double kTabSlideMs = 180;
constexpr double kIndicatorMs = 250;
constexpr double kContactReturnMs = 250;
constexpr double kPanelFadeMs = 200;
constexpr double kForgotFadeMs = 300;
constexpr double kPickerSlideUpMs = 300;

// Cancels the tweens the object still has, so the new slide starts from its present position
// instead of competing with an old one.
void slideTo(DisplayObject* obj, double x, double ms)
{
    Tweens::cancelAll(obj);
    TweenSpec setup;
    setup.x = x;
    setup.time = ms;
    Tweens::to(obj, std::move(setup));
}

} // namespace

WelcomePage::WelcomePage() : AppScreen("") {}

// Defaulted here, where the panel and bar types are complete; the header just forward-declares
// them, and unique_ptr needs the full type to delete.
WelcomePage::~WelcomePage() = default;

void WelcomePage::onCreate(Group& view, const nlohmann::json& /*params*/)
{
    addFocusClearingBackground(view, [this] {
        for (PanelId id :
             {PanelId::Login, PanelId::ForgotPassword, PanelId::Register, PanelId::Sms, PanelId::NewPassword})
            panel(id).resetFieldBackgrounds();
    });
    setScreenTitle(titleFromScreenName("/girisYap")); // the login form is what shows first
    buildHeader(view);
    buildTabs(view);
    loadClassList();

    addKeyListener([this](const KeyEvent& e) { return onKey(e); });
    platform().system.setUrlListener(life().whileAlive([this](const std::string& url) {
        if (!m_cleanedUp)
            openPasswordLink(url);
    }));
    addCleanup([] { platform().system.setUrlListener({}); });

    if (!globalVars().urlVar.empty())
        openPasswordLink(globalVars().urlVar);
}

void WelcomePage::buildHeader(Group& view)
{
    const Rect area = platform().stage->actualContentArea();
    const double w = platform().stage->contentWidth();
    auto* header = view.add<ImageObject>("images/welcomePage_Header.jpg", area.width, kHeaderHeight);
    header->setAnchor(0, 0);
    header->setPosition(area.x, area.y);
    auto* logo = view.add<ImageObject>("images/logo.png");
    const Size logoSize = logo->contentSize();
    // The logo gets 190 / 1.6 = 118.75 of height and keeps its proportions: a 300 by 150 picture
    // becomes 237.5 by 118.75. The size check avoids a division by zero when the picture has no
    // height.
    const double logoHeight = kHeaderHeight / 1.6;
    if (logoSize.height > 0)
        logo->setSize(logoSize.width * logoHeight / logoSize.height, logoHeight);
    logo->setPosition(w / 2, area.y + kHeaderHeight / 2);
    m_contentTop = area.y + kHeaderHeight + WelcomeTabBar::kHeight;
}

void WelcomePage::buildTabs(Group& view)
{
    const Rect area = platform().stage->actualContentArea();
    for (std::size_t i = 0; i < m_tabGroups.size(); ++i) {
        m_tabGroups[i] = view.add<Group>();
        // Tabs 2 to 4 wait outside the display on the right.
        m_tabGroups[i]->setPosition(i == 0 ? 0 : area.width, 0);
    }
    buildHomeTab(*m_tabGroups[0]);
    buildImageTab(*m_tabGroups[1], "images/nasilCalisirSayfa.png", "nasilCalisirScroll");
    buildImageTab(*m_tabGroups[2], "images/hakkimizda.png", "hakkindaScroll");
    buildContactTab(*m_tabGroups[3]);
    // The tab bar goes on top of the sliding contents.
    m_tabBar = std::make_unique<WelcomeTabBar>(view, area.x, area.y + kHeaderHeight, area.width,
                                               [this](int tab) { tabPressed(tab); });
}

void WelcomePage::buildHomeTab(Group& tab)
{
    const Rect area = platform().stage->actualContentArea();
    const double w = platform().stage->contentWidth();
    // Under the picture and the card, in the picture's own pale tint, so no bare window shows.
    auto* ground = tab.add<RectShape>(area.width, area.y + area.height - m_contentTop);
    ground->setAnchor(0, 0);
    ground->setPosition(area.x, m_contentTop);
    ground->setFill(Color::rgb255(226, 243, 242));
    // The height of 360 belongs to a width of 720 and is scaled with the display: at 800 wide the
    // picture is 400 high.
    auto* picture =
        tab.add<ImageObject>("images/tabAnaSayfaGorsel.jpg", area.width, kHomePictureHeight * area.width / 720);
    picture->setAnchor(0, 0);
    picture->setPosition(area.x, m_contentTop);

    const double bottom = area.y + area.height;
    const double cardTop = m_contentTop + kHomePictureHeight - kCardOverlap;
    // The card ends 24 below the top of the bottom bar, which is added later and lies over it, so
    // the lower corners with their radius of 24 are tucked behind the bar.
    auto* card = tab.add<RectShape>(w - 40, bottom - WelcomeBottomBar::kHeight - cardTop + 24);
    card->setAnchor(0.5, 0);
    card->setPosition(w / 2, cardTop);
    card->setFill(Color{1, 1, 1, 1});
    card->setCornerRadius(24);

    const double panelTop = cardTop + 22;
    m_login = std::make_unique<LoginPanel>(tab, kPanelWidth, panelTop, *this, [this] { welcomeCleanUp(); });
    m_forgot = std::make_unique<ForgotPasswordPanel>(tab, kPanelWidth, panelTop, *this);
    m_register = std::make_unique<RegisterPanel>(
        tab, kPanelWidth, panelTop, *this, platform().files->readText("sozlesme.txt", BaseDir::Resource).value_or(""));
    m_sms = std::make_unique<SmsPanel>(tab, kPanelWidth, panelTop, *this);
    m_newPassword = std::make_unique<NewPasswordPanel>(tab, kPanelWidth, panelTop, *this);
    // The panel roots start at alpha 0, but the input fields are switched separately, so the four
    // waiting panels have theirs hidden here.
    for (PanelId id : {PanelId::ForgotPassword, PanelId::Register, PanelId::Sms, PanelId::NewPassword})
        panel(id).setFieldsVisible(false);

    // The login panel is there at once; its two fields fade in a moment later.
    m_login->root().setAlpha(1);
    // This panel is shown without fadeIn(), which otherwise records the showing state, so it is
    // marked by hand.
    m_login->markShowing();
    for (NativeField* f : m_login->fields()) {
        f->setAlpha(0);
        TweenSpec setup;
        setup.alpha = 1.0;
        setup.delay = 100;
        setup.time = 400;
        Tweens::to(f, std::move(setup));
    }

    m_bottomBar = std::make_unique<WelcomeBottomBar>(
        tab, area.x, bottom, area.width, [this] { girisBtnEtkiAlan(); }, [this] { kayitOlBtnEtkiAlan(); });
}

// The picture is fitted to the display width and its height follows: 720 by 2000 on a width of 792
// becomes 2200 high. A picture no taller than the view locks the scrolling, as there is nothing
// further to reach.
void WelcomePage::buildImageTab(Group& tab, const std::string& image, const std::string& id)
{
    const Rect area = platform().stage->actualContentArea();
    ScrollViewSpec setup;
    setup.width = area.width;
    setup.height = area.y + area.height - m_contentTop;
    setup.background = Color{1, 1, 1, 1};
    auto* scroll = tab.add<ScrollView>(setup);
    scroll->setId(id);
    scroll->setAnchor(0, 0);
    scroll->setPosition(area.x, m_contentTop);
    auto* picture = scroll->content().add<ImageObject>(image);
    const Size size = picture->contentSize();
    if (size.width > 0)
        picture->setSize(area.width, size.height * area.width / size.width);
    picture->setAnchor(0, 0);
    scroll->setScrollHeight(picture->height());
    scroll->setLocked(picture->height() <= setup.height);
}

void WelcomePage::buildContactTab(Group& tab)
{
    const Rect area = platform().stage->actualContentArea();
    const double w = platform().stage->contentWidth();
    auto* background = tab.add<RectShape>(area.width, area.y + area.height - m_contentTop);
    background->setAnchor(0, 0);
    background->setPosition(area.x, m_contentTop);
    background->setFill(palette::kScreenBackground);

    const double cardTop = m_contentTop + 18;
    auto* card = tab.add<RectShape>(w - 40, area.y + area.height - cardTop - 18);
    card->setAnchor(0.5, 0);
    card->setPosition(w / 2, cardTop);
    card->setFill(Color{1, 1, 1, 1});
    card->setCornerRadius(20);

    auto* heading = tab.add<ImageObject>("images/iletisimText.png", 320, 64);
    heading->setAnchor(0, 0);
    heading->setPosition((w - kPanelWidth) / 2, cardTop + 20);

    ContactFormOptions options;
    options.mode = ContactFieldMode::Direct;
    options.left = (w - kPanelWidth) / 2;
    options.top = cardTop + 20 + 64 + 22;
    options.width = kPanelWidth;
    options.onSent = [this] { returnToFirstTab(); };
    options.isHostCurrent = [this] { return isCurrent(); };
    m_contact = std::make_unique<ContactForm>(tab, std::move(options));
    // The form's fields stay transparent until tabPressed() opens tab 4.
    m_contact->setFieldsAlpha(0);
}

void WelcomePage::loadClassList()
{
    // No answer leaves the class list empty; the picker then has nothing to offer.
    ServiceRequest::get("class/list")
        .withoutIndicator()
        .guardedBy(life())
        .onAnswer([this](const ServiceAnswer& answer) { onClassList(answer); })
        .send();
}

void WelcomePage::onClassList(const ServiceAnswer& answer)
{
    ClassList classes = parseClassList(answer);
    m_state.classLabels = std::move(classes.names);
    m_state.classIDs = std::move(classes.ids);
}

// On Android and WinPhone the back key just takes the focus from the input fields and is reported
// as handled, so it does not leave the page. Other keys, and back on other platforms, are passed
// on unhandled.
bool WelcomePage::onKey(const KeyEvent& e)
{
    if (e.keyName != "back")
        return false;
    addAction("backKey");
    const std::string& name = platform().system.info.platformName;
    if (name == "Android" || name == "WinPhone") {
        platform().natives->setKeyboardFocus(nullptr);
        return true;
    }
    return false;
}

// The range check also protects the lookups, since tab indexes kScreenNames directly and
// m_tabGroups as tab - 1. Pressing the tab that is already open moves no content.
void WelcomePage::tabPressed(int tab)
{
    if (m_state.pickerOpen || m_cleanedUp || tab < 1 || tab > 4)
        return;
    platform().natives->setKeyboardFocus(nullptr);
    if (tab == 4)
        m_contact->setFieldsAlpha(1);
    static const char* const kScreenNames[5] = {"", "", "/nasilCalisir", "/hakkinda", "/iletisim"};
    if (tab > 1)
        logScreenName(kScreenNames[tab]);
    // slideTabs() needs the old tab, so currentTab is overwritten after the call.
    slideTabs(m_state.currentTab, tab, kTabSlideMs);
    m_state.currentTab = tab;
    m_tabBar->setSelected(tab);
    m_tabBar->moveIndicator(tab, kIndicatorMs);
}

// The new tab enters from the side it lies on. With a width of 720, going from 1 to 3 starts tab 3
// at 720 and pushes tab 1 to -720; going back starts tab 1 at -720 and sends tab 3 to 720. Equal
// tabs return early, as one group cannot be both incoming and outgoing.
void WelcomePage::slideTabs(int from, int to, double ms)
{
    if (from == to)
        return;
    const double width = platform().stage->actualContentArea().width;
    const double direction = to > from ? 1 : -1;
    Group* incoming = m_tabGroups[static_cast<std::size_t>(to - 1)];
    Group* outgoing = m_tabGroups[static_cast<std::size_t>(from - 1)];
    Tweens::cancelAll(incoming);
    incoming->setX(direction * width);
    slideTo(incoming, 0, ms);
    slideTo(outgoing, -direction * width, ms);
}

void WelcomePage::returnToFirstTab()
{
    slideTabs(m_state.currentTab, 1, kContactReturnMs);
    m_state.currentTab = 1;
    m_tabBar->setSelected(1);
    m_tabBar->moveIndicator(1, kIndicatorMs);
}

// Valid once buildHomeTab() has created the panels, since the pointers are dereferenced unchecked.
// The return after the switch covers a value outside the enum.
WelcomePanel& WelcomePage::panel(PanelId id) const
{
    switch (id) {
    case PanelId::Login:
        return *m_login;
    case PanelId::ForgotPassword:
        return *m_forgot;
    case PanelId::Register:
        return *m_register;
    case PanelId::Sms:
        return *m_sms;
    case PanelId::NewPassword:
        return *m_newPassword;
    }
    return *m_login;
}

void WelcomePage::fadeOutOthers(PanelId keep, double ms)
{
    for (PanelId id : {PanelId::Login, PanelId::ForgotPassword, PanelId::Register, PanelId::Sms, PanelId::NewPassword})
        if (id != keep)
            panel(id).fadeOut(ms);
}

// The panels share one place on the card, so the others fade out while the chosen one fades in.
// The bar marks a half for Login and Register and neither for the rest. ForgotPassword logs no
// screen name here and fades over 300 ms instead of 200.
void WelcomePage::showPanel(PanelId id)
{
    if (m_cleanedUp)
        return;
    double ms = kPanelFadeMs;
    WelcomeBottomBar::Active bar = WelcomeBottomBar::Active::None;
    switch (id) {
    case PanelId::Login:
        logScreenName("/girisYap");
        bar = WelcomeBottomBar::Active::Giris;
        break;
    case PanelId::Register:
        logScreenName("/kayitOl");
        bar = WelcomeBottomBar::Active::KayitOl;
        break;
    case PanelId::Sms:
        logScreenName("/smsOnay");
        break;
    case PanelId::NewPassword:
        logScreenName("/yeniSifreGir");
        break;
    case PanelId::ForgotPassword:
        ms = kForgotFadeMs;
        break;
    }
    fadeOutOthers(id, ms);
    panel(id).fadeIn(ms);
    m_bottomBar->setActive(bar);
    // The first tick comes after 1000 ms, well past the 200 ms fade. That matters because tick()
    // ends the countdown when the panel is not fully shown.
    if (id == PanelId::Sms)
        m_sms->restartCountdown();
}

// While the SMS panel is fully shown, leaving it has to be confirmed. In the middle of a fade it
// is neither fully shown nor fully transparent, and the press changes nothing.
void WelcomePage::girisBtnEtkiAlan()
{
    if (m_state.pickerOpen || m_cleanedUp)
        return;
    addAction("girisBtnEtkiAlan");
    if (m_sms->isFullyShown()) {
        platform().natives->showAlert("Uyarı", "Sms onaylama ekranından çıkmak istediğinize emin misiniz ? ",
                                      {"Evet", "İptal"}, life().whileAlive([this](int button) {
                                          // Answer 1 alone leaves the SMS panel. m_cleanedUp is
                                          // tested again because the cleanup may have run while
                                          // the question was open.
                                          if (button != 1 || m_cleanedUp)
                                              return;
                                          m_login->fadeIn(kPanelFadeMs);
                                          m_sms->fadeOut(kPanelFadeMs);
                                          m_bottomBar->setActive(WelcomeBottomBar::Active::Giris);
                                      }));
        return;
    }
    if (m_sms->isFullyTransparent())
        showPanel(PanelId::Login);
}

void WelcomePage::kayitOlBtnEtkiAlan()
{
    if (m_state.pickerOpen || m_cleanedUp)
        return;
    addAction("kayitOlBtnEtkiAlan");
    // No question is asked here: as long as the SMS panel is at all visible, the press is recorded
    // and nothing else happens.
    if (m_sms->isFullyTransparent())
        showPanel(PanelId::Register);
}

void WelcomePage::openPasswordLink(const std::string& url)
{
    const auto link = parsePasswordLink(url);
    if (!link) {
        consoleLine("Şifre bağlantısı tanınmadı, yok sayıldı");
        return;
    }
    m_state.linkPin = link->pin;
    m_state.linkPhone = link->phone;
    showPanel(PanelId::NewPassword);
}

void WelcomePage::login(const std::string& phone, const std::string& password)
{
    m_login->sendLogin(phone, password);
}

void WelcomePage::openClassPicker(TextObject* target)
{
    if (m_state.pickerOpen || m_cleanedUp)
        return;
    // Set before the dialog opens and kept until pickerReturn(), so a second press cannot open
    // another picker and the tabs stay where they are meanwhile.
    m_state.pickerOpen = true;
    openPickerDialog({m_state.classLabels, m_state.classIDs, "Sınıf Seçin", target}, kPickerSlideUpMs);
    m_register->fadeInputs(0, 200, true);
}

void WelcomePage::pickerHide()
{
    m_register->pickerHide();
}

void WelcomePage::pickerReturn()
{
    m_state.pickerOpen = false;
}

// Both the login panel's callback and onDestroy() lead here, so the flag makes sure the work is
// done once.
void WelcomePage::welcomeCleanUp()
{
    if (m_cleanedUp)
        return;
    m_cleanedUp = true;
    for (NativeField* f : m_login->fields()) {
        TweenSpec setup;
        setup.alpha = 0.0;
        setup.time = 200;
        Tweens::to(f, std::move(setup));
    }
    m_contact->setFieldsVisible(false);
    m_contact->removeListeners();
    // The hidden panels are included, so that no field keeps a listener that leads back into a
    // panel.
    for (PanelId id : {PanelId::Login, PanelId::ForgotPassword, PanelId::Register, PanelId::Sms, PanelId::NewPassword})
        for (NativeField* f : panel(id).fields())
            f->setListener({});
    platform().system.setUrlListener({});
}

void WelcomePage::onDestroy()
{
    welcomeCleanUp();
}

} // namespace kv
