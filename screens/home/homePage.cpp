/*
 * Builds the student's home from the saved user file and the last known globalVars().meta, then
 * updates the figures when a newer meta record arrives. onCreate makes the cards before it starts
 * the refresh, because onMetaAnswer writes to them through the stored pointers. Cards and menu
 * entries leave through sayfaCikis or leaveNow, some after setting a globalVars field. A pending
 * question push is handled last: routeQuestionPush fetches the question and openQuestionDetail
 * opens it.
 */
#include "screens/home/homePage.h"

#include "app/globals.h"
#include "app/jsonRead.h"
#include "app/serviceAccess.h"
#include "app/serviceRequest.h"
#include "app/userDataFile.h"
#include "platform/platform.h"

namespace kv {

namespace {

// The detail screen reads these fields of the question record as they stand.
constexpr const char* kDetailFields[] = {"file",   "content",    "createdDateAgo", "status",
                                         "answer", "questionID", "category",       "lecture"};

// Shared by the first display and the refresh, so both give the same form, such as "12 Kredi".
std::string creditText(const nlohmann::json& meta)
{
    return textOf(meta, "creditBalance") + " Kredi";
}

std::string countText(const nlohmann::json& meta, std::string_view key)
{
    // A record without this counter shows the word alone, with no number in front.
    const nlohmann::json* value = field(meta, key);
    return (value ? idText(*value) : std::string{}) + " Soru";
}

} // namespace

HomePage::HomePage() : HomeScreen("homePage") {}

void HomePage::onCreate(Group& view, const nlohmann::json& /*params*/)
{
    auto& vars = globalVars();
    // An unsent new-question draft is dropped whenever the student comes home.
    vars.seciliDersText.reset();
    vars.seciliDersID = nullptr;
    vars.aciklama.reset();
    // Without a readable file the screen works on an empty record, so the lookups below still have
    // an object to read.
    m_userFile = loadUserData().value_or(nlohmann::json::object());
    sendPushToken();

    platform().push->sendTag("userGroup", "student");
    logScreenName("/dashboardOgrenci");
    // May refer into m_userFile, so the file's record must not be replaced before the last use of
    // userInfo below.
    const nlohmann::json& userInfo = objectOf(m_userFile, "userInfo");
    globals().userGroupID = textOf(userInfo, "userGroupID");
    vars.statu = "ogrenci";

    HomeLayout layout;
    layout.userName = textOf(userInfo, "nameSurname");
    layout.withNewQuestionButton = true;
    layout.onNewQuestion = [this] { newQuestion(); };
    layout.entries = menuEntries();
    buildHome(view, std::move(layout));

    // The cards start with the figures of the last meta record, so they show something before the
    // service answers.
    const nlohmann::json& meta = vars.meta;
    addProfileCard(textOf(userInfo, "nameSurname"), "Profile Git", [this] { sayfaCikis("profileEditPage"); });
    m_creditCard =
        addCard({"krediGroup", "images/krediIcon.png", "Kalan Kredi", creditText(meta), "Detay Git", {}, [this] {
                     // A tap while the home is not shown changes no global and opens nothing.
                     if (!isShown())
                         return;
                     // Read again at the tap, because onMetaAnswer may have replaced the record
                     // since the card was made.
                     globalVars().kalanKredi = textOf(globalVars().meta, "creditBalance");
                     leaveNow("krediSayfa", {Effect::SlideFromRight, 400, nlohmann::json::object()});
                 }});
    m_waitingCard = addCard({"soruSayisiGroup",
                             "images/soruSayisiIcon.png",
                             "Cevap Bekleyen Sorular",
                             countText(meta, "waitingQuestionCount"),
                             "Detay Git",
                             {},
                             [this] {
                                 if (!isShown())
                                     return;
                                 // Both question cards open the same list screen and differ only
                                 // in this value, so it is set before leaving.
                                 globalVars().sayfaTipi = "waiting";
                                 sayfaCikis("sorularimList");
                             }});
    m_answeredCard = addCard({"cevapSayisiGroup",
                              "images/cevapSayisiIcon.png",
                              "Cevaplanmış Sorular",
                              countText(meta, "answeredQuestionCount"),
                              "Detay Git",
                              {},
                              [this] {
                                  if (!isShown())
                                      return;
                                  globalVars().sayfaTipi = "answered";
                                  sayfaCikis("sorularimList");
                              }});
    const bool unread = hasUnread(meta);
    setHeaderBadgeVisible(unread);
    setMenuBadgeVisible(unread);

    // Needs the three cards in place: onMetaAnswer uses their pointers without a check.
    startMetaRefresh();

    if (textOf(globals().pushNotificationData, "gotoPage") == "question")
        routeQuestionPush();
}

// The home entry only closes the menu, as this is the home already. The new-question entry calls
// the same method as the layout's button, so both pass the credit check.
std::vector<SideMenuEntry> HomePage::menuEntries()
{
    auto answeredList = [this] {
        globalVars().sayfaTipi = "answered";
        sayfaCikis("sorularimList");
    };
    return {
        {"anaSayfaBtn", false, [this] { closeMenu(); }},
        {"soruYollaBtn", false, [this] { newQuestion(); }},
        {"sorularimBtn", true, answeredList},
        {"bildirimlerBtn", true, [this] { sayfaCikis("bildirimlerSayfa"); }},
        {"krediYukleBtn", true, [this] { sayfaCikis("krediSayfa"); }},
        {"profilimBtn", true, [this] { sayfaCikis("profileEditPage"); }},
        {"iletisimBtn", true, [this] { sayfaCikis("iletisimSayfa"); }},
        {"cikisYapBtn", true, [this] { confirmSignOut(); }},
    };
}

void HomePage::newQuestion()
{
    // A comparison of texts: exactly "0" brings up the alert, and any other balance text opens the
    // question page.
    if (textOf(globalVars().meta, "creditBalance") != "0") {
        sayfaCikis("newQuestionPage");
        return;
    }
    platform().natives->showAlert("Yetersiz Kredi", "Krediniz kalmadı, lütfen yeni kredi yükleyin.",
                                  {"Kredi Yükle", "Vazgeç"}, life().whileAlive([this](int button) {
                                      // Buttons count from 1, so this is "Kredi Yükle"; "Vazgeç"
                                      // leaves the student on the home.
                                      if (button == 1)
                                          sayfaCikis("krediSayfa");
                                  }));
}

void HomePage::onMetaAnswer(const ServiceAnswer& answer)
{
    const nlohmann::json& record = answer.record();
    // The balance decides whether the answer is usable. Without it the cards, the badges and the
    // stored meta all keep their earlier values.
    if (!field(record, "creditBalance")) {
        consoleLine("homePage: user/meta/check cevabında creditBalance yok");
        return;
    }
    globalVars().kalanKredi = textOf(record, "creditBalance");
    m_creditCard->setValue(creditText(record));
    m_waitingCard->setValue(countText(record, "waitingQuestionCount"));
    m_answeredCard->setValue(countText(record, "answeredQuestionCount"));
    // Keeps the file in step with what this screen read at entry (the sign-in record is not changed here).
    if (saveUserData(m_userFile))
        m_userFile = loadUserData().value_or(m_userFile);
    // Stored whole, so that the credit check and the credit card's tap use the same figures as the
    // cards now show.
    globalVars().meta = record;
    const bool unread = hasUnread(record);
    setHeaderBadgeVisible(unread);
    setMenuBadgeVisible(unread);
}

// The push data is cleared only in openQuestionDetail, so an answer without a question record also
// leaves it pending. An answer that arrives when this screen is no longer current opens nothing.
void HomePage::routeQuestionPush()
{
    const std::string questionID = idOf(globals().pushNotificationData, "questionID");
    // A network error leaves the push pending: the next visit of the home screen tries again.
    ServiceRequest::get("question/get/" + questionID)
        .guardedBy(life())
        .onlyWhile([this] { return isCurrent(); })
        .onAnswer([this](const ServiceAnswer& answer) {
            if (const nlohmann::json& question = answer.data(); question.is_object())
                openQuestionDetail(question);
        })
        .send();
}

void HomePage::openQuestionDetail(const nlohmann::json& question)
{
    // Only fields present in the question are copied; a missing one stays absent instead of
    // becoming null.
    nlohmann::json params = nlohmann::json::object();
    for (const char* key : kDetailFields)
        if (const nlohmann::json* value = field(question, key))
            params[key] = *value;
    // The name sits one level deeper, in the question's studentData record, and is passed on as a
    // flat field.
    params["studentName"] = textOf(objectOf(question, "studentData"), "name");
    // Set to "answered" whatever status the question carries.
    globalVars().sayfaTipi = "answered";
    // Cleared before leaving, so that the next visit to the home does not open the same question
    // again. The parameters are already complete copies by then.
    globals().pushNotificationData = nlohmann::json::object();
    leaveNow("soruDetaySayfa", {Effect::SlideFromRight, 400, std::move(params)});
}

} // namespace kv
