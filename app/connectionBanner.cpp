/*
 * Shows or clears the offline banner from each reported poll outcome, using the banner itself as
 * the memory of the previous state.
 */
#include "app/connectionBanner.h"

#include "platform/core/console.h"
#include "platform/platform.h"

namespace kv {

namespace {

double g_startedAt = 0;

} // namespace

void startConnectionBanner()
{
    g_startedAt = platform().scheduler.now();
    platform().natives->setBanner(std::nullopt);
}

void serviceAnswered(bool answered)
{
    auto& p = platform();
    if (answered) {
        // Logged just when the state changes, not at each poll.
        if (p.natives->banner())
            consoleLine("Servis yeniden cevap veriyor");
        p.natives->setBanner(std::nullopt);
        return;
    }
    const bool onSplash = p.screens->currentName() == "splashPage";
    // On the splash screen a failure 3000 ms after the start is ignored, one at 6000 ms is shown.
    if (onSplash && p.scheduler.now() - g_startedAt < kSplashBannerDelayMs)
        return;
    if (!p.natives->banner())
        consoleLine("Servis cevap vermiyor, yeniden deneniyor");
    p.natives->setBanner(kOfflineBannerText);
}

} // namespace kv
