/*
 * Keeps two separate signs of a silent service: the banner, set or cleared on every poll result,
 * and the console line, written only when the state changes.
 */
#include "app/connectionBanner.h"

#include "platform/core/console.h"
#include "platform/platform.h"

namespace kv {

namespace {

double g_startedAt = 0;
bool g_away = false;

} // namespace

void startConnectionBanner()
{
    g_startedAt = platform().scheduler.now();
    g_away = false;
    platform().natives->setBanner(std::nullopt);
}

void serviceReached(bool answered)
{
    // Equal means nothing changed: while g_away is false, another answer returns here.
    if (answered == !g_away)
        return;
    g_away = !answered;
    consoleLine(answered ? "Servis yeniden cevap veriyor" : "Servis cevap vermiyor, yeniden deneniyor");
}

void serviceAnswered(bool answered)
{
    auto& p = platform();
    if (answered) {
        p.natives->setBanner(std::nullopt);
        return;
    }
    const bool onSplash = p.screens->currentName() == "splashPage";
    // Leaves the banner as it is; a later failed poll shows it.
    if (onSplash && p.scheduler.now() - g_startedAt < kSplashBannerDelayMs)
        return;
    p.natives->setBanner(kOfflineBannerText);
}

} // namespace kv
