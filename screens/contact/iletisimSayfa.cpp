#include "screens/contact/iletisimSayfa.h"

#include "app/jsonRead.h"
#include "app/routing.h"
#include "app/userActions.h"
#include "app/userDataFile.h"
#include "platform/platform.h"
#include "ui/headerBar.h"
#include "ui/textFieldRules.h"

namespace kv {

namespace {

constexpr double kFormWidth = 560;
constexpr double kCardPadding = 30;

} // namespace

IletisimSayfa::IletisimSayfa() : AppScreen("/iletisim") {}

IletisimSayfa::~IletisimSayfa() = default;

void IletisimSayfa::onCreate(Group& view, const nlohmann::json& /*params*/)
{
    m_userFile = loadUserData().value_or(nlohmann::json::object());
    const nlohmann::json& userInfo = objectOf(m_userFile, "userInfo");

    addFocusClearingBackground(view, [] { addAction("clearKeyboard"); });
    HeaderBarOptions header;
    header.onBack = [this] { geriBtnReleased(); };
    const HeaderBarParts parts = buildHeaderBar(view, std::move(header));

    const double width = platform().stage->contentWidth();
    // In the view's own units: the view is still beside the screen, waiting for its slide, so the card's
    // bounds on the stage would put the heading off the card.
    const double cardLeft = parts.card ? parts.card->x() - parts.card->width() / 2 : (width - width / 1.1) / 2;
    const double cardTop = parts.card ? parts.card->y() : parts.height;
    auto* heading = view.add<ImageObject>("images/iletisimText.png");
    heading->setId("iletisimText");
    heading->setAnchor(0, 0);
    heading->setPosition(cardLeft + kCardPadding, cardTop + kCardPadding);

    ContactFormOptions options;
    options.mode = ContactFieldMode::Mirrored;
    options.width = kFormWidth;
    options.left = (width - kFormWidth) / 2;
    options.top = heading->y() + heading->height() + kCardPadding;
    options.nameSurname = textOf(userInfo, "nameSurname");
    options.mobilePhone = textOf(userInfo, "mobilePhone");
    options.onSent = [this] { leaveForHome(); };
    options.isHostCurrent = [this] { return isCurrent(); };
    m_form = std::make_unique<ContactForm>(view, std::move(options));
}

void IletisimSayfa::sahneGeriGit()
{
    leaveForHome();
}

void IletisimSayfa::leaveForHome()
{
    // The 200 ms fade starts before the 400 ms slide, so the entries are gone halfway through it.
    if (m_form)
        m_form->fadeOut(200);
    const Transition back{Effect::SlideFromLeft, 400, nlohmann::json::object()};
    // The role comes from this screen's own copy of the sign-in file, read when it was built.
    const auto home = homeScreenFor(textOf(objectOf(m_userFile, "userInfo"), "userGroupID"));
    // A role that yields no home screen falls back to gotoHomeOfRole with the same transition.
    if (home)
        platform().screens->gotoScreen(*home, back);
    else
        gotoHomeOfRole(back);
}

void IletisimSayfa::onWillHide()
{
    if (m_form)
        m_form->removeListeners();
}

void IletisimSayfa::onDestroy()
{
    // Runs the form's destructor now, which ends its pending callbacks and clears its globals.
    m_form.reset();
}

} // namespace kv
