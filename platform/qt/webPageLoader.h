#pragma once
// Shows the web page through the kv_webpage module, loaded with QLibrary on first use so the
// executable never links WebEngine. When the module is missing the page is not shown and the console
// says so.

#include "platform/native/natives.h"

#include <QPointer>

#include <functional>

class QWidget;

namespace kv {

class WebPageLoader {
public:
    using Ask = std::function<bool(const std::string& url)>;
    using Failed = std::function<void(const std::string& message)>;
    explicit WebPageLoader(QWidget* parent);
    ~WebPageLoader();

    // Shows the page (closing any other); ask and failed hear only this page, never one closed before.
    void open(const WebPageInfo& page, Ask ask, Failed failed = {});
    void close();
    void place(const QRect& rect);
    [[nodiscard]] bool isOpen() const { return !m_view.isNull(); }

private:
    static bool askThunk(void* ctx, QWidget* view, const char* url);
    static void failedThunk(void* ctx, QWidget* view, const char* message);
    bool load();
    QWidget* m_parent;
    void* m_factory = nullptr;
    bool m_triedLoad = false;
    QPointer<QWidget> m_view;
    Ask m_ask;
    Failed m_failed;
};

} // namespace kv
