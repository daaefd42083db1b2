#pragma once
// The platform's native pieces besides text fields: keyboard focus, modal alerts, the modal activity
// indicator, the short self-closing notice and the web page. The state and rules live here; a backend
// subclass shows them (real widgets in the Qt backend; the headless backend only keeps the state, which
// the driver reads and answers).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class NativeField;

struct AlertInfo {
    std::uint64_t id = 0;
    std::string title, message;
    std::vector<std::string> buttons;
    // The button the back key presses (1-based): the only one, or the one that only closes the alert
    // ("İptal", "Vazgeç", "Kapat"); 0 when every button is a choice, and the alert waits for one.
    int cancelButton = 0;
};

// A web page's request to navigate: answer true to allow it.
using NavigationFilter = std::function<bool(const std::string& url)>;
// A web page's load that failed (no connection, a refused certificate, a crashed renderer): the reason.
using WebPageErrorHandler = std::function<void(const std::string& message)>;

struct WebPageInfo {
    std::string file;                           // local HTML file name
    std::string baseDir;                        // absolute directory it is loaded from
    double x = 0, y = 0, width = 0, height = 0; // content units
};

class Natives {
public:
    using AlertCallback = std::function<void(int buttonIndex)>; // 1-based

    virtual ~Natives() = default;

    // --- keyboard focus (nullptr removes it: the focused field gets Ended) ---
    void setKeyboardFocus(NativeField* field);
    [[nodiscard]] NativeField* keyboardFocus() const { return m_focus; }
    void forgetField(NativeField* field); // called when a field dies

    // --- alerts: up to four buttons; the callback runs after the alert has closed ---
    std::uint64_t showAlert(std::string title, std::string message, std::vector<std::string> buttons,
                            AlertCallback cb = {});
    void cancelAlert(std::uint64_t id); // closes without calling back
    // Presses button `index` (1-based) of alert `id`; false when there is no such alert or button.
    bool answerAlert(std::uint64_t id, int index);
    [[nodiscard]] std::vector<AlertInfo> openAlerts() const; // oldest first

    // --- activity indicator and notice ---
    void setActivityIndicator(bool on);
    [[nodiscard]] bool isActivityIndicatorOn() const { return m_activity; }
    // How much of an upload has gone, 0 to 100, shown under the indicator as "%42" while it is on;
    // nothing (the plain indicator) for other requests. Switching the indicator off clears it.
    void setActivityProgress(std::optional<int> percent);
    [[nodiscard]] const std::optional<int>& activityProgress() const { return m_progress; }
    void showNotice(std::string text, double ms = 2000);
    [[nodiscard]] const std::optional<std::string>& notice() const { return m_notice; }

    // --- the connection banner: a thin line of text across the top of every screen, until cleared ---
    void setBanner(std::optional<std::string> text);
    [[nodiscard]] const std::optional<std::string>& banner() const { return m_banner; }

    // --- web page ---
    void showWebPage(WebPageInfo page, NavigationFilter filter, WebPageErrorHandler onError = {});
    void closeWebPage();
    [[nodiscard]] const std::optional<WebPageInfo>& webPage() const { return m_web; }
    // The page asks to go to url: the filter answers; returns whether it was allowed.
    bool requestNavigation(const std::string& url);
    // The open page failed to load: the error handler hears it (nothing happens without an open page).
    void reportWebPageError(const std::string& message);

protected:
    // Backend hooks, called after the state changed.
    virtual void alertOpened(const AlertInfo&) {}
    virtual void alertClosed(std::uint64_t) {}
    virtual void activityChanged(bool) {}
    virtual void activityProgressChanged() {}
    virtual void noticeChanged() {}
    virtual void bannerChanged() {}
    virtual void webPageOpened(const WebPageInfo&) {}
    virtual void webPageClosed() {}
    virtual void focusChanged(NativeField*) {}
    // The field has the keyboard and its Began handlers have run: what they changed (a password's label
    // giving way to hidden text) is in place before the backend moves its own focus there and announces it.
    virtual void focusTaken(NativeField*) {}

private:
    struct Alert {
        AlertInfo info;
        AlertCallback cb;
    };
    NativeField* m_focus = nullptr;
    std::vector<Alert> m_alerts;
    std::uint64_t m_nextAlert = 1;
    bool m_activity = false;
    std::optional<int> m_progress;
    std::optional<std::string> m_notice;
    std::uint64_t m_noticeSeq = 0;
    std::optional<std::string> m_banner;
    std::optional<WebPageInfo> m_web;
    NavigationFilter m_filter;
    WebPageErrorHandler m_webError;
    std::shared_ptr<int> m_life = std::make_shared<int>(0); // lets the notice timer outlive us safely
};

} // namespace kv
