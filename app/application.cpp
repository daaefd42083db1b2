/*
 * Brings the app up in one fixed sequence, then leaves behind callbacks that react to push
 * messages, unhandled errors and a repeating metadata timer. These share their results through
 * globals() and globalVars(), which start-up resets before anything else writes to them. A push
 * message either waits there as data or, after the person agrees to an alert, leads to the refresh
 * screen. An unhandled error is reported at once, and a single alert then takes the app back to
 * the splash screen, where a normal start also begins.
 */
#include "app/application.h"

#include "app/closingSteps.h"
#include "app/connectionBanner.h"
#include "app/globals.h"
#include "app/headerSet.h"
#include "app/refreshPage.h"
#include "app/serviceAccess.h"
#include "app/splashPage.h"
#include "platform/core/errors.h"
#include "platform/platform.h"

namespace kv {

namespace {

constexpr double kMetaPollMs = 3000;

struct ErrorReportState {
    bool handledFlag = false;
    bool restartAlertShown = false;
};
ErrorReportState g_errors;

// Each run sets the next one after getMeta returns, so the poll lasts only as long as every run
// reaches its last line. The newest handle replaces the previous one in globals.
void metaPoll()
{
    getMeta();
    globals().timerMetaGet = platform().scheduler.after(kMetaPollMs, metaPoll);
}

void clearOldQuestionPhotos()
{
    auto& files = *platform().files;
    for (const auto& name : files.list(BaseDir::Temporary)) {
        // rfind with position 0 tests only the start of the name: "soru12.jpg" is removed,
        // "eskisoru.jpg" stays.
        if (name.rfind("soru", 0) == 0)
            files.remove(name, BaseDir::Temporary); // one that cannot be removed is left
    }
}

// Opens the first screen only for the four platform names compared here; under any other name no
// screen is opened. On Linux an argument with another scheme is dropped with a console line, but
// the splash screen still opens.
void takeLaunchLinkAndOpenFirstScreen()
{
    auto& sys = platform().system;
    const std::string& name = sys.info.platformName;
    bool open = false;
    if (name == "Android" || name == "iPhone OS") {
        if (sys.launchUrl)
            globalVars().urlVar = *sys.launchUrl;
        open = true;
    } else if (name == "Mac OS X") {
        open = true;
    } else if (name == "Linux") {
        // The desktop build's launch link is its positional kovalen:// argument.
        if (sys.launchUrl && sys.launchUrl->rfind("kovalen://", 0) == 0)
            globalVars().urlVar = *sys.launchUrl;
        else if (sys.launchUrl)
            consoleLine("Başlatma bağlantısı kovalen:// ile başlamıyor, yok sayıldı");
        open = true;
    }
    if (open)
        platform().screens->gotoScreen("splashPage");
}

void restartAtSplash()
{
    auto& screens = *platform().screens;
    if (screens.overlay())
        screens.hideOverlay();
    // Read before the change of screen, because afterwards the name of the screen being left could
    // no longer be asked for.
    const std::string current = screens.currentName();
    screens.gotoScreen("splashPage");
    // A screen kept for a return visit would otherwise survive the restart.
    if (!current.empty() && current != "splashPage")
        screens.removeScreen(current);
}

} // namespace

void registerAppScreens(ScreenManager& screens)
{
    screens.registerScreen("splashPage", [] { return std::make_unique<SplashPage>(); });
    screens.registerScreen("refresh", [] { return std::make_unique<RefreshPage>(); });
}

void startApplication(const Settings& settings)
{
    auto& p = platform();
    p.analytics->init("KovalenApp", settings.analyticsTrackingId);
    g_errors = {};

    // Must come before every write to the globals below: the service address, the header set and
    // the launch link would otherwise be wiped again.
    resetGlobals();
    auto& g = globals();
    g.apiUrl = settings.apiUrl;

    // Compares the first ten characters only, so an address that begins with "https" gives no
    // warning, and one shorter than ten characters simply does not match.
    if (g.apiUrl.compare(0, 10, "http://dev") == 0)
        p.natives->showAlert(
            "DİKKAT!", "Bu bir developer servisidir. Eğer bu uygulama release versiyon ise lütfen url değiştirin ",
            {"Tamam"});

    startHeaderSet(settings.consumerKey, settings.consumerSecret);

    p.push->init(settings.pushAppId, settings.pushSenderId, DidReceiveRemoteNotification);
    p.push->setIdsAvailable(IdsAvailable);
    if (settings.pushUrl) {
        // The development channel serves only the app that shows the consumer pair.
        p.push->setChannelHeaders({{"CONSUMERKEY", settings.consumerKey}, {"CONSUMERSECRET", settings.consumerSecret}});
        p.push->setChannel(*settings.pushUrl);
    }

    // Emptied before takeLaunchLinkAndOpenFirstScreen runs, which may fill it; the other way round
    // the launch link would be lost.
    globalVars().urlVar = "";
    globalVars().pickerTime = 400;
    g.alert.reset();

    clearOldQuestionPhotos();
    startConnectionBanner();
    installClosingSteps();
    takeLaunchLinkAndOpenFirstScreen();

    setUnhandledErrorListener(onUnhandledError);
    g.timerMetaGet = p.scheduler.after(kMetaPollMs, metaPoll);
}

void DidReceiveRemoteNotification(const std::string& message, const nlohmann::json& data, bool active)
{
    // Additional data is a record; anything else is treated as absent, so no home screen reads a text
    // or a list as a push data record.
    if (!data.is_object())
        return;
    // With the app not active the data is only stored and no alert is shown. With it active
    // nothing is stored until button 1 is chosen; any other answer drops the notification. The
    // callback holds its own copy of the data, since it runs after this call has returned.
    if (!active) {
        globals().pushNotificationData = data;
        return;
    }
    platform().natives->showAlert("Bilgi!", message, {"Tamam", "İptal"}, [data](int button) {
        if (button != 1)
            return;
        globals().pushNotificationData = data;
        platform().screens->gotoScreen("refresh");
    });
}

void IdsAvailable(const std::string& userId, const std::optional<std::string>& token)
{
    globals().projectUserID = userId;
    // A call without a token leaves the one from an earlier call in place, while the user id is
    // replaced each time.
    if (token)
        globals().projectPushToken = *token;
}

std::string buildErrorReport(const std::string& currentScene, const std::string& previousScene,
                             const std::string& trail, const std::string& message)
{
    return "<b>Current Scene :</b> " + currentScene + "<br /><br />" + "<b>Previous Scene :</b> " + previousScene +
           "<br /><br />" + "<b>User Actions :</b> " + trail + "<br /><br />" + "<b>Errors :</b> " + message;
}

bool onUnhandledError(const std::string& message, const std::string& trace)
{
    // Flips on each error since start-up: the first returns true, the second false, the third
    // true.
    g_errors.handledFlag = !g_errors.handledFlag;
    auto& screens = *platform().screens;
    const auto orDash = [](std::string s) { return s.empty() ? std::string("-") : s; };
    sendError(buildErrorReport(orDash(screens.currentName()), orDash(screens.previousName()),
                               globals().actions.getActions(), message),
              trace);
    // Every error is reported, but while the alert is open later ones add no second alert. The
    // flag is cleared before the restart, so an error raised during or after it can show the alert
    // again.
    if (!g_errors.restartAlertShown) {
        g_errors.restartAlertShown = true;
        platform().natives->showAlert("Hata!", "Uygulamada bir hata meydana geldi tekrar başlatılacak.", {"Tamam"},
                                      [](int) {
                                          g_errors.restartAlertShown = false;
                                          restartAtSplash();
                                      });
    }
    return g_errors.handledFlag;
}

} // namespace kv
