#include "app/handshake.h"

#include "app/deviceRecord.h"
#include "app/globals.h"
#include "app/headerSet.h"
#include "app/jsonRead.h"
#include "app/routing.h"
#include "app/serviceAccess.h"
#include "app/userDataFile.h"
#include "platform/platform.h"

namespace kv {

namespace {

// An answer that cannot be read is not acted on; asking again after a pause lets the app on once the
// service recovers, without hammering it.
constexpr double kUnreadableRetryMs = 3000;

// A network failure is resent at once a few times (a dropped packet, a service just starting); after
// that the failure is lasting (no network, a closed port), and a resend from the completion alone would
// loop thousands of times a second, so the attempts are spaced.
constexpr int kImmediateResends = 3;
constexpr double kLastingFailureRetryMs = 1000;

void sendAttempt(int failuresSoFar)
{
    const auto device = deviceRecord(platform().system.info);
    postForm("token", {{"device", device.dump()}}, [failuresSoFar](const ServiceAnswer& a) {
        if (!a.networkError) {
            handleHandshakeAnswer(a);
            return;
        }
        // Sent again only from this completion, so exactly one handshake is ever in flight.
        const int failures = failuresSoFar + 1;
        if (failures <= kImmediateResends)
            sendAttempt(failures);
        else
            platform().scheduler.after(kLastingFailureRetryMs, [failures] { sendAttempt(failures); });
    });
}

} // namespace

void sendHandshake()
{
    sendAttempt(0);
}

std::optional<HandshakeRoute> applyHandshakeAnswer(const nlohmann::json& answer)
{
    const auto* authorization = field(answer, "Authorization");
    if (!authorization || !authorization->is_string()) {
        consoleLine("token: okunamayan yanıt");
        return std::nullopt;
    }
    auto& g = globals();
    const auto* userInfo = field(answer, "userInfo");
    const bool hasUserInfo = userInfo && userInfo->is_object();
    const std::string token = authorization->get<std::string>();

    g.userData = nlohmann::json::object();
    g.userData["token"] = token;
    g.userData["userInfo"] = hasUserInfo ? *userInfo : nlohmann::json::object();
    setAuthToken(token);
    saveUserData();
    if (hasUserInfo) {
        if (const auto* meta = field(*userInfo, "meta"); meta && meta->is_object())
            globalVars().meta = *meta;
    }
    const auto& image = objectOf(answer, "image");
    // The short edge photos are scaled to: a size no picture can have (or no int can hold) leaves the
    // default rather than a cast past the range of int.
    if (const auto size = numberOf(image, "size"))
        g.photoSize = *size >= 1 && *size <= kMaxPhotoSize ? static_cast<int>(*size) : kDefaultPhotoSize;
    if (const auto quality = numberOf(image, "quality"); quality && *quality >= 0 && *quality <= 1)
        g.photoQuality = *quality;

    const auto loggedIn = wholeNumberOf(answer, "loggedIn");
    if (loggedIn == 0)
        return HandshakeRoute::Welcome;
    if (loggedIn == 1 && hasUserInfo) {
        const auto role = textOf(*userInfo, "userGroupID");
        if (role == kRoleStudent) {
            globalVars().statu = "ogrenci";
            return HandshakeRoute::StudentHome;
        }
        if (role == kRoleTeacher) {
            globalVars().statu = "ogretmen";
            return HandshakeRoute::TeacherHome;
        }
    }
    consoleLine("token: oturum durumu veya rol bilinmiyor, giriş sayfası açılıyor");
    return HandshakeRoute::Welcome;
}

void handleHandshakeAnswer(const ServiceAnswer& a)
{
    const auto route = a.json ? applyHandshakeAnswer(*a.json) : std::nullopt;
    if (!route) {
        if (!a.json)
            consoleLine("token: yanıt JSON değil");
        platform().scheduler.after(kUnreadableRetryMs, [] {
            if (platform().screens->currentName() == "splashPage")
                sendHandshake();
        });
        return;
    }
    auto& screens = *platform().screens;
    if (screens.currentName() != "splashPage") {
        consoleLine("token: yanıt geldiğinde açılış ekranı kapanmıştı");
        return;
    }
    const Transition fade{Effect::CrossFade, 400, nlohmann::json::object()};
    switch (*route) {
    case HandshakeRoute::Welcome:
        screens.gotoScreen("welcomePage", fade);
        break;
    case HandshakeRoute::StudentHome:
        screens.gotoScreen("homePage", fade);
        break;
    case HandshakeRoute::TeacherHome:
        screens.gotoScreen("homePageOgretmen", fade);
        break;
    }
}

} // namespace kv
