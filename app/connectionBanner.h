#pragma once
// Whether the service answers, as the application-wide metadata poll learns it every 3000 ms, shown as a
// thin banner across the top of every screen while it does not: "Bağlantı yok, yeniden deneniyor…". The
// banner goes with the first answer. It changes nothing the app sends, asks nothing of the user and signs
// nobody out. On the splash screen it waits until the app has been starting for 5000 ms, so a slow first
// answer does not flash it.
//
// The console hears of it from every request to the service (serviceReached): one line when requests
// start to go unanswered and one when an answer comes again, however many polls fail in between.

namespace kv {

inline constexpr const char* kOfflineBannerText = "Bağlantı yok, yeniden deneniyor…";
inline constexpr double kSplashBannerDelayMs = 5000;

// Called once by start-up: the time the app started, for the splash screen's delay.
void startConnectionBanner();
// The outcome of one metadata poll: true when the service answered (whatever it said).
void serviceAnswered(bool answered);
// The outcome of any request to the service, for the console: one line when requests start to go
// unanswered, one when an answer comes again; the failures in between are routine.
void serviceReached(bool answered);

} // namespace kv
