/*
 * Polls user/meta/check by timer; ticks and requests are tied to the home still being the current
 * screen, which is found by comparing names.
 */
#include "screens/home/metaRefresh.h"

#include "app/serviceRequest.h"
#include "platform/platform.h"

namespace kv {

MetaRefresh::MetaRefresh(std::string screenName, std::function<void(const ServiceAnswer&)> onAnswer)
    : m_screenName(std::move(screenName)), m_onAnswer(std::move(onAnswer))
{
}

MetaRefresh::~MetaRefresh()
{
    m_timer.cancel();
}

void MetaRefresh::start()
{
    send();
    // Without this a second start() would leave the earlier timer running beside the new one.
    m_timer.cancel();
    // The closing 0 lets the timer repeat without limit until it is cancelled.
    m_timer = platform().scheduler.after(
        kIntervalMs,
        [this] {
            if (!homeIsCurrent()) {
                m_timer.cancel();
                return;
            }
            send();
        },
        0);
}

void MetaRefresh::stop()
{
    m_timer.cancel();
}

bool MetaRefresh::homeIsCurrent() const
{
    return platform().screens && platform().screens->currentName() == m_screenName;
}

void MetaRefresh::send()
{
    ServiceRequest::get("user/meta/check")
        .named(m_screenName + ": user/meta/check")
        .withoutIndicator()
        .guardedBy(m_life)
        .onlyWhile([this] { return homeIsCurrent(); })
        .onAnswer(m_onAnswer)
        .send();
}

} // namespace kv
