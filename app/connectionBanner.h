#pragma once
// Whether the service answers, as the application-wide metadata poll learns it every 3000 ms, shown as a
// thin banner across the top of every screen while it does not: "Bağlantı yok, yeniden deneniyor…". The
// banner goes with the first answer. It changes nothing the app sends, asks nothing of the user and signs
// nobody out. On the splash screen it waits until the app has been starting for 5000 ms, so a slow first
// answer does not flash it.

namespace kv {

inline constexpr const char* kOfflineBannerText = "Bağlantı yok, yeniden deneniyor…";
inline constexpr double kSplashBannerDelayMs = 5000;

// Called once by start-up: the time the app started, for the splash screen's delay.
void startConnectionBanner();
// The outcome of one metadata poll: true when the service answered (whatever it said).
void serviceAnswered(bool answered);

} // namespace kv
