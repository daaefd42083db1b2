#pragma once
// Shows the web page through the kv_webpage module, loaded with QLibrary on first use so the
// executable never links WebEngine. When the module is missing the page is not shown and the console
// says so.

#include "platform/native/natives.h"

#include <QPointer>

#include <functional>

class QLibrary;
class QWidget;

namespace kv {

class WebPageLoader {
public:
    using Ask = std::function<bool(const std::string& url)>;
    explicit WebPageLoader(QWidget* parent);
    ~WebPageLoader();

    void open(const WebPageInfo& page, Ask ask);
    void close();
    void place(const QRect& rect);
    [[nodiscard]] bool isOpen() const { return !m_view.isNull(); }

private:
    static bool askThunk(void* ctx, const char* url);
    bool load();
    QWidget* m_parent;
    QLibrary* m_library = nullptr;
    void* m_factory = nullptr;
    bool m_triedLoad = false;
    QPointer<QWidget> m_view;
    Ask m_ask;
};

} // namespace kv
