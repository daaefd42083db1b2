// The WebEngine view behind the native web page. Built as a module so only the first page pays for
// loading WebEngine.
#include "platform/qt/webPageModule.h"

#include <QDir>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

class FilteredPage : public QWebEnginePage {
public:
    FilteredPage(QObject* parent, QUrl start, KvWebPageAsk ask, void* ctx)
        : QWebEnginePage(parent), m_start(std::move(start)), m_ask(ask), m_ctx(ctx)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        // The page we were told to load is ours; everything after it is the page's own doing.
        if (isMainFrame && !m_startedLoading && url == m_start) {
            m_startedLoading = true;
            return true;
        }
        return m_ask(m_ctx, url.toString().toUtf8().constData());
    }

private:
    QUrl m_start;
    KvWebPageAsk m_ask;
    void* m_ctx;
    bool m_startedLoading = false;
};

} // namespace

extern "C" __attribute__((visibility("default"))) QWidget* kv_createWebPage(QWidget* parent, const char* htmlFile,
                                                                           const char* baseDir, KvWebPageAsk ask, void* ctx)
{
    auto* view = new QWebEngineView(parent);
    const QUrl start = QUrl::fromLocalFile(QDir(QString::fromUtf8(baseDir)).absoluteFilePath(QString::fromUtf8(htmlFile)));
    view->setPage(new FilteredPage(view, start, ask, ctx));
    view->page()->load(start);
    return view;
}
