#pragma once
// The SMS confirmation panel: the 5-digit code, "KOD İSTE" with its 90-second countdown, and "ONAYLA",
// after which the login runs again when the panel was opened from a login or a registration.

#include "platform/core/scheduler.h"
#include "screens/account/welcomePanel.h"
#include "screens/account/welcomeState.h"

namespace kv {

struct ServiceAnswer;
class ImageButton;

class SmsPanel : public WelcomePanel {
public:
    static constexpr int kCountdownSeconds = 90;
    static constexpr const char* kCodeLabel = "5 HANELİ SMS ŞİFRE";

    SmsPanel(Group& parent, double width, double top, WelcomeHost& host);
    ~SmsPanel() override;

    // Starts (or restarts) the countdown that keeps "KOD İSTE" disabled.
    void restartCountdown();
    void kodIsteBtn();
    void smsOnayBtn();

    [[nodiscard]] NativeField& kodText() const { return *m_kod; }

private:
    void tick();
    void endCountdown();

    WelcomeHost& m_host;
    NativeField* m_kod = nullptr;
    ImageButton* m_kodIste = nullptr;
    TextObject* m_countdownLabel = nullptr;
    int m_remaining = kCountdownSeconds;
    TimerHandle m_timer;
};

} // namespace kv
