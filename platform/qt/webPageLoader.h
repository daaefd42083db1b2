#pragma once
// Shows the web page through the kv_webpage module, loaded with QLibrary on first use so the
// executable never links WebEngine. When the module is missing the page is not shown and the console
// says so.
//
// The page has a borderless window of its own, kept over the app's window where the page belongs and
// moved with it. WebEngine draws a page as a GL texture: a child of the app's raster window, its first
// frame made Qt destroy the app's window and make it again (a new window id, placed anew by the window
// manager). In a window of its own, only that window is made again. Keys the page does not take go on
// to the app's window, so Escape still closes it.

#include "platform/native/natives.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QWidget;

namespace kv {

class WebPageLoader : public QObject {
public:
    using Ask = std::function<bool(const std::string& url)>;
    using Failed = std::function<void(const std::string& message)>;
    explicit WebPageLoader(QWidget* parent);
    ~WebPageLoader() override;

    // Shows the page (closing any other); ask and failed hear only this page, never one closed before.
    void open(const WebPageInfo& page, Ask ask, Failed failed = {});
    void close();
    // Where the page goes, in the app window's coordinates.
    void place(const QRect& rect);
    [[nodiscard]] bool isOpen() const { return !m_view.isNull(); }
    // The page's own window while a page is open.
    [[nodiscard]] QWidget* pageWindow() const { return m_window.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    static bool askThunk(void* ctx, QWidget* view, const char* url);
    static void failedThunk(void* ctx, QWidget* view, const char* message);
    bool load();
    QWidget* m_parent;
    void* m_factory = nullptr;
    bool m_triedLoad = false;
    QPointer<QWidget> m_window; // the page's own, over m_parent
    QPointer<QWidget> m_view;
    QRect m_place;
    Ask m_ask;
    Failed m_failed;
};

} // namespace kv
