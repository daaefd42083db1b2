#pragma once
// The application-wide values and the shared screen state. One instance of each for the life of the
// process; start-up resets both (so each in-process test run starts clean). Screens read and write the
// fields directly: values pass between screens only through here and screen parameters.
//
// Identifiers are kept as the service sent them (string or number) in nlohmann::json; use idText() from
// app/jsonRead.h to put one into a path or a form body. A null json means "none".

#include "app/userActions.h"
#include "platform/core/scheduler.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kv {

class NativeField;
class TextObject;

// The short edge a photo is scaled to before it is sent, unless the handshake says otherwise, and the
// largest it may say (the largest side Qt draws).
inline constexpr int kDefaultPhotoSize = 300;
inline constexpr int kMaxPhotoSize = 16384;

struct Globals {
    std::string projectUserID;
    std::string projectPushToken;
    nlohmann::json pushNotificationData = nlohmann::json::object(); // {gotoPage, questionID} or {}
    UserActions actions;
    int photoSize = kDefaultPhotoSize;
    double photoQuality = 0.9;
    std::string userGroupID; // the role as last seen by a home screen
    std::string apiUrl;
    std::map<std::string, std::string> headers;         // CONSUMERKEY, CONSUMERSECRET, Content-Type, oldToken, Auth
    nlohmann::json userData = nlohmann::json::object(); // {token, userInfo}
    std::optional<std::uint64_t> alert;                 // the open network-error alert, if any
    TimerHandle timerMetaGet;
    std::string classLectureIDString;
    // The contact form's fields, while a screen that shows the form has them.
    NativeField* adSoyadTextIletisim = nullptr;
    NativeField* gsmNoTextIletisim = nullptr;
    NativeField* emailTextletisim = nullptr;
    NativeField* aciklamaTextIletisim = nullptr;
};

struct GlobalVars {
    std::string urlVar;                             // launch link, never cleared
    double pickerTime = 400;                        // ms after an overlay closed before the next may open
    nlohmann::json meta = nlohmann::json::object(); // the current metadata record
    int cacheResimID = 1;
    std::string statu;     // "ogrenci" or "ogretmen"
    std::string sayfaTipi; // "waiting", "answered", "poll", "solved"
    std::string sayfa;     // "", "questionImageShowcase", "questionImageShowcaseResimSil"
    std::optional<std::string> seciliDersText;
    nlohmann::json seciliDersID; // null: none
    std::optional<std::string> aciklama;
    std::string kalanKredi;
    std::shared_ptr<nlohmann::json> jsonPaketler;     // null until loaded this run
    std::shared_ptr<nlohmann::json> jsonPromosyonlar; // null until loaded this run
    nlohmann::json secilenCevapID;
    nlohmann::json secilenSmileyID;
    nlohmann::json soruCevaplaSayfaParametreleri = nlohmann::json::object();
    // The answer media record (dosyaAdi, dosyaYolu, yeniResimDurum) that the question detail makes and
    // the answering screen and the photo preview change in place while an answer is edited; null
    // until a detail screen has made one.
    std::shared_ptr<nlohmann::json> cevapResimBilgi;
    std::string pickerSecimText;
    nlohmann::json pickerSecimID = "";
    TextObject* pickerSecimHedefText = nullptr; // nullptr stands for ""
    // The answer record of the question a list opens in the detail screen, as the list holds it: the list
    // sets it right before it opens soruDetaySayfa, and the detail rates this very record (when it is the
    // same answer), so the list shows the new face without a reload.
    std::shared_ptr<nlohmann::json> soruDetayCevap;
};

[[nodiscard]] Globals& globals();
[[nodiscard]] GlobalVars& globalVars();
// Fresh values for both, as at process start.
void resetGlobals();

} // namespace kv
