/*
 * Builds the teacher's dashboard and keeps it current. onCreate resets values in the shared
 * globals, lets HomeScreen build the page, fills the cards from the meta already held there and
 * then starts the refresh. An answer that is a JSON object updates the cards and badges and
 * becomes the new shared meta. buildHome has to come before the cards, which go into its scroll
 * view, and the cards before the refresh, whose handler uses their pointers unchecked.
 */
#include "screens/home/homePageOgretmen.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "app/serviceAccess.h"
#include "platform/platform.h"

namespace kv {

namespace {

// A missing key leaves the number out and gives " Soru"; a count of 12 gives "12 Soru".
std::string countText(const nlohmann::json& meta, std::string_view key)
{
    const nlohmann::json* value = field(meta, key);
    return (value ? idText(*value) : std::string{}) + " Soru";
}

} // namespace

std::string joinClassLectureIDs(const nlohmann::json& meta)
{
    std::string joined;
    for (const auto& lecture : arrayOf(meta, "classLecture")) {
        const nlohmann::json* id = field(lecture, "classLectureID");
        if (!id)
            continue;
        // An entry without an id was skipped above, so no comma is left for it: ids 4, none, 9
        // give "4,9".
        if (!joined.empty())
            joined += ",";
        joined += idText(*id);
    }
    return joined;
}

HomePageOgretmen::HomePageOgretmen() : HomeScreen("homePageOgretmen") {}

void HomePageOgretmen::onCreate(Group& view, const nlohmann::json& /*params*/)
{
    auto& vars = globalVars();
    globals().classLectureIDString = joinClassLectureIDs(vars.meta);
    vars.seciliDersText.reset();
    vars.seciliDersID = nullptr;
    vars.aciklama.reset();
    sendPushToken();

    platform().push->sendTag("userGroup", "teacher");
    logScreenName("/dashboardOgretmen");
    const nlohmann::json& userInfo = objectOf(globals().userData, "userInfo");
    globals().userGroupID = textOf(userInfo, "userGroupID");
    vars.statu = "ogretmen";

    HomeLayout layout;
    layout.userName = textOf(userInfo, "nameSurname");
    layout.entries = menuEntries();
    buildHome(view, std::move(layout));

    const nlohmann::json& meta = vars.meta;
    addProfileCard(textOf(userInfo, "nameSurname"), "", [this] { sayfaCikis("profileEditPage"); });
    // The ranking is not taken from the held meta: "Yükleniyor..." stays until an answer brings
    // competitionData.listOrder. leaveNow does not test whether the screen is shown, so the tap
    // handler does.
    m_rankingCard =
        addCard({"siralamaGroup", "images/siralamaIcon.png", "Ay'ın En İyileri", "Yükleniyor...", "", {}, [this] {
                     if (isShown())
                         leaveNow("eniyilerSayfa", {Effect::SlideFromRight, 400, nlohmann::json::object()});
                 }});
    m_poolCard = addCard({"soruSayisiGroup",
                          "images/soruSayisiIcon.png",
                          "Çözüm Bekleyen Sorular",
                          countText(meta, "waitingQuestionCount"),
                          "",
                          {},
                          [this] { openPool("poll"); }});
    m_solvedCard = addCard({"cevapSayisiGroup",
                            "images/cevapSayisiIcon.png",
                            "Cevapladığım Sorular",
                            countText(meta, "solvedQuestionCount"),
                            "",
                            {},
                            [this] { openPool("solved"); }});
    // The menu button's badge waits for this screen's own first answer; the entry's follows meta at once.
    setHeaderBadgeVisible(false);
    setMenuBadgeVisible(hasUnread(meta));

    startMetaRefresh();

    // leaveNow is used because sayfaCikis does nothing while the screen is not yet shown. The push
    // data is emptied first, or the next visit would route to the pool again; leaving also stops
    // the refresh started just above.
    if (textOf(globals().pushNotificationData, "gotoPage") == "teacherPoll") {
        vars.sayfaTipi = "poll";
        globals().pushNotificationData = nlohmann::json::object();
        leaveNow("sorularimListOgretmen", {Effect::SlideFromRight, 400, nlohmann::json::object()});
    }
}

std::vector<SideMenuEntry> HomePageOgretmen::menuEntries()
{
    return {
        {"anaSayfaBtn", false, [this] { closeMenu(); }},
        {"bildirimlerBtn", true, [this] { sayfaCikis("bildirimlerSayfa"); }},
        {"profilimBtn", true, [this] { sayfaCikis("profileEditPage"); }},
        {"iletisimBtn", true, [this] { sayfaCikis("iletisimSayfa"); }},
        // The confirmation may open while the menu is still sliding in; leaving still waits for "shown".
        {"cikisYapBtn", false, [this] { confirmSignOut(); }},
    };
}

// sayfaTipi is written before sayfaCikis makes its own check, so the check is made here too;
// otherwise a tap on a screen not shown would change the global without any departure.
void HomePageOgretmen::openPool(const std::string& sayfaTipi)
{
    if (!isShown())
        return;
    globalVars().sayfaTipi = sayfaTipi;
    sayfaCikis("sorularimListOgretmen");
}

// Works field by field: a card whose field is absent keeps its text, and an answer that is not a
// JSON object changes nothing. A listOrder of 3 shows "3. Sıradasın".
void HomePageOgretmen::onMetaAnswer(const ServiceAnswer& answer)
{
    if (!answer.json || !answer.json->is_object()) {
        consoleLine("homePageOgretmen: user/meta/check cevabı okunamadı");
        return;
    }
    const nlohmann::json& record = *answer.json;
    if (const nlohmann::json* competition = field(record, "competitionData"); competition && competition->is_object())
        if (const nlohmann::json* order = field(*competition, "listOrder"))
            m_rankingCard->setValue(idText(*order) + ". Sıradasın");
    if (field(record, "waitingQuestionCount"))
        m_poolCard->setValue(countText(record, "waitingQuestionCount"));
    if (field(record, "solvedQuestionCount"))
        m_solvedCard->setValue(countText(record, "solvedQuestionCount"));
    // The record replaces the held meta whole; the two are not merged.
    globalVars().meta = record;
    const bool unread = hasUnread(record);
    setHeaderBadgeVisible(unread);
    setMenuBadgeVisible(unread);
}

} // namespace kv
