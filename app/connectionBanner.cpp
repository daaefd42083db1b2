#include "app/connectionBanner.h"

#include "platform/core/console.h"
#include "platform/platform.h"

namespace kv {

namespace {

double g_startedAt = 0;
bool g_away = false;
TimerHandle g_silence; // runs while a poll is unanswered

} // namespace

void startConnectionBanner()
{
    g_startedAt = platform().scheduler.now();
    g_away = false;
    g_silence.cancel();
    platform().natives->setBanner(std::nullopt);
}

void pollSent()
{
    if (g_silence.isActive())
        return; // the oldest unanswered poll keeps the watch
    g_silence = platform().scheduler.after(kSilentPollMs, [] { serviceAnswered(false); });
}

void serviceReached(bool answered)
{
    if (answered == !g_away)
        return;
    g_away = !answered;
    consoleLine(answered ? "Servis yeniden cevap veriyor" : "Servis cevap vermiyor, yeniden deneniyor");
}

void serviceAnswered(bool answered)
{
    auto& p = platform();
    g_silence.cancel();
    if (answered) {
        p.natives->setBanner(std::nullopt);
        return;
    }
    const bool onSplash = p.screens->currentName() == "splashPage";
    if (onSplash && p.scheduler.now() - g_startedAt < kSplashBannerDelayMs)
        return;
    p.natives->setBanner(kOfflineBannerText);
}

} // namespace kv
