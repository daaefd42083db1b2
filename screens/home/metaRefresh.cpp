#include "screens/home/metaRefresh.h"

#include "app/serviceAccess.h"
#include "platform/platform.h"

namespace kv {

MetaRefresh::MetaRefresh(std::string screenName, std::function<void(const ServiceAnswer&)> onAnswer)
    : m_screenName(std::move(screenName)), m_onAnswer(std::move(onAnswer))
{
}

MetaRefresh::~MetaRefresh()
{
    *m_alive = false;
    m_timer.cancel();
}

void MetaRefresh::start()
{
    send();
    m_timer.cancel();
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
    std::weak_ptr<bool> alive = m_alive;
    getPath("user/meta/check", [this, alive](const ServiceAnswer& answer) {
        const auto a = alive.lock();
        if (!a || !*a)
            return;
        if (answer.networkError) {
            consoleLine(m_screenName + ": user/meta/check bağlantı hatası");
            return;
        }
        if (!homeIsCurrent())
            return;
        m_onAnswer(answer);
    });
}

} // namespace kv
