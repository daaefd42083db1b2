/*
 * Holds the state of keyboard focus, alerts, activity indicator, notice, banner and web page, and
 * reports changes to the backend through virtual hooks. State is changed before the hook is
 * called, so a hook reads the new values. Application callbacks run from a local copy or moved-out
 * value, because they may call back in here and replace or erase the member they came from.
 */
#include "platform/native/natives.h"

#include "platform/core/errors.h"
#include "platform/native/nativeField.h"
#include "platform/platform.h"

#include <algorithm>

namespace kv {

namespace {
constexpr std::size_t kMaxAlertButtons = 4;

// The words of a button that only closes its alert; the back key presses it.
constexpr const char* kCancelLabels[] = {"İptal", "Iptal", "Vazgeç", "Kapat"};

// Labels must match exactly and the first match wins: {"Evet", "Vazgeç"} gives 2, while {"Evet",
// "Sil"} gives 0.
int cancelButtonOf(const std::vector<std::string>& buttons)
{
    if (buttons.size() == 1)
        return 1;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (std::find(std::begin(kCancelLabels), std::end(kCancelLabels), buttons[i]) != std::end(kCancelLabels))
            return static_cast<int>(i) + 1;
    return 0;
}
} // namespace

void Natives::setKeyboardFocus(NativeField* field)
{
    if (field == m_focus)
        return;
    NativeField* old = m_focus;
    // Set before any event goes out, so the old field's Ended handler already sees itself
    // unfocused and may call setKeyboardFocus again.
    m_focus = field;
    focusChanged(field);
    if (old)
        old->emit(EditPhase::Ended);
    // The Ended handler may have moved the focus on already; only announce a focus that still holds.
    if (field && m_focus == field) {
        field->emit(EditPhase::Began);
        // A Began handler can move the focus as well; a field that lost it this way must not be
        // announced.
        if (m_focus == field)
            focusTaken(field);
    }
}

void Natives::forgetField(NativeField* field)
{
    if (m_focus != field)
        return;
    // No Ended event here: the field's destructor makes this call, so its listener must not be
    // handed a dying field.
    m_focus = nullptr;
    focusChanged(nullptr);
}

std::uint64_t Natives::showAlert(std::string title, std::string message, std::vector<std::string> buttons,
                                 AlertCallback cb)
{
    // An alert without a button could never be closed by the user.
    if (buttons.empty())
        buttons.push_back("Tamam");
    // Surplus buttons are cut from the end before the cancel button is looked up, so its index
    // cannot point at a dropped one.
    if (buttons.size() > kMaxAlertButtons)
        buttons.resize(kMaxAlertButtons);
    const int cancel = cancelButtonOf(buttons);
    Alert a{{m_nextAlert++, std::move(title), std::move(message), std::move(buttons), cancel}, std::move(cb)};
    m_alerts.push_back(std::move(a));
    alertOpened(m_alerts.back().info);
    return m_alerts.back().info.id;
}

void Natives::cancelAlert(std::uint64_t id)
{
    auto it = std::find_if(m_alerts.begin(), m_alerts.end(), [&](const Alert& a) { return a.info.id == id; });
    if (it == m_alerts.end())
        return;
    m_alerts.erase(it);
    alertClosed(id);
}

bool Natives::answerAlert(std::uint64_t id, int index)
{
    auto it = std::find_if(m_alerts.begin(), m_alerts.end(), [&](const Alert& a) { return a.info.id == id; });
    if (it == m_alerts.end() || index < 1 || index > static_cast<int>(it->info.buttons.size()))
        return false;
    // Taken out before the erase destroys it; the callback then runs with its alert gone, and
    // answering the same id again returns false.
    AlertCallback cb = std::move(it->cb);
    m_alerts.erase(it);
    alertClosed(id);
    if (cb)
        guarded("alert", [&] { cb(index); });
    return true;
}

std::vector<AlertInfo> Natives::openAlerts() const
{
    std::vector<AlertInfo> out;
    out.reserve(m_alerts.size());
    for (const Alert& a : m_alerts)
        out.push_back(a.info);
    return out;
}

void Natives::setActivityIndicator(bool on)
{
    if (on == m_activity)
        return;
    m_activity = on;
    if (!on)
        m_progress.reset();
    activityChanged(on);
}

void Natives::setActivityProgress(std::optional<int> percent)
{
    if (percent)
        percent = std::clamp(*percent, 0, 100);
    // The clamp comes first, so 130 after 100 counts as no change.
    if (!m_activity || percent == m_progress)
        return;
    m_progress = percent;
    activityProgressChanged();
}

void Natives::showNotice(std::string text, double ms)
{
    m_notice = std::move(text);
    const std::uint64_t seq = ++m_noticeSeq;
    noticeChanged();
    std::weak_ptr<int> alive = m_life;
    // Only the latest notice clears itself: an earlier one's timer must not cut a newer one short.
    platform().scheduler.after(ms, [this, alive, seq] {
        // The weak pointer is tested first because m_noticeSeq may be read only while this object
        // lives. If a second notice follows the first, m_noticeSeq goes from 1 to 2 and the timer
        // holding 1 does nothing.
        if (!alive.lock() || seq != m_noticeSeq)
            return;
        m_notice.reset();
        noticeChanged();
    });
}

void Natives::setBanner(std::optional<std::string> text)
{
    if (text == m_banner)
        return;
    m_banner = std::move(text);
    bannerChanged();
}

void Natives::showWebPage(WebPageInfo page, NavigationFilter filter, WebPageErrorHandler onError)
{
    m_web = std::move(page);
    m_filter = std::move(filter);
    m_webError = std::move(onError);
    webPageOpened(*m_web);
}

void Natives::closeWebPage()
{
    if (!m_web)
        return;
    m_web.reset();
    m_filter = {};
    m_webError = {};
    webPageClosed();
}

bool Natives::requestNavigation(const std::string& url)
{
    if (!m_web)
        return false;
    if (!m_filter)
        return true;
    NavigationFilter filter = m_filter; // the filter may close the page and drop itself
    // Stays false, refusing the navigation, if the filter throws before it answers.
    bool allowed = false;
    guarded("web page", [&] { allowed = filter(url); });
    return allowed;
}

void Natives::reportWebPageError(const std::string& message)
{
    if (!m_web || !m_webError)
        return;
    WebPageErrorHandler handler = m_webError; // the handler may close the page and drop itself
    guarded("web page", [&] { handler(message); });
}

} // namespace kv
