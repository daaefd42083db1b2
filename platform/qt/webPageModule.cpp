// The WebEngine view behind the native web page. Built as a module so only the first page pays for
// loading WebEngine.
#include "platform/qt/webPageModule.h"

#include <QAccessible>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSet>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <unistd.h>

namespace {

// Chromium reads its flags once, when the first profile starts it.
void prepareEngine()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Without a display there is no GPU to talk to; software drawing is what works there.
    if (QGuiApplication::platformName() == QLatin1String("offscreen") && !flags.contains("--disable-gpu"))
        flags += " --disable-gpu";
    // Chromium refuses to start its sandbox as root (containers, CI machines); a normal user keeps it.
    if (geteuid() == 0 && !flags.contains("--no-sandbox"))
        flags += " --no-sandbox";
    // Chromium writes its own errors straight to stderr (a GPU channel that took two tries, say); what
    // matters of a page reaches the console as a failed load. Fatal ones only, unless asked otherwise.
    if (!flags.contains("--log-level"))
        flags += " --log-level=3";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    // On Linux the engine builds no accessible tree of a page unless told to (it costs every page
    // something): with a screen reader on, the bank's page would read as an empty document and its form
    // could not be found. Asked only then, and never against what the environment already says.
    if (QAccessible::isActive() && !qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    // The engine describes its GL set-up and command line at info level when it starts: a screenful on
    // the console each time a bank page first opens, of no use to the person paying. QT_LOGGING_RULES
    // still turns it back on.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));

    // A known scheme is a normal navigation, so it reaches the filter; an unknown one would be blocked
    // or handed to the desktop before the filter is asked.
    QWebEngineUrlScheme marker("zorvex");
    marker.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(marker);
}

// Whatever the filter says, nothing is ever loaded from the marker scheme.
class MarkerSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

// Lets through file URLs only for the pages we were asked to show, and never lets a marker scheme load.
class LocalFileGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void allow(const QUrl& file) { m_allowed.insert(file.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery)); }
    void forget(const QUrl& file) { m_allowed.remove(file.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery)); }
    [[nodiscard]] bool isAllowedFile(const QUrl& url) const
    {
        return m_allowed.contains(url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery));
    }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme();
        if ((scheme == QLatin1String("file") && !isAllowedFile(url)) || scheme == QLatin1String("qrc") ||
            scheme == QLatin1String("zorvex"))
            info.block(true);
    }

private:
    QSet<QUrl> m_allowed;
};

struct Engine {
    QWebEngineProfile* profile = nullptr;
    LocalFileGuard* guard = nullptr;
};

Engine& engine()
{
    static Engine e = [] {
        prepareEngine();
        Engine made;
        // No storage name: off the record, so no cookie, cache or form entry of a bank page reaches the disk.
        made.profile = new QWebEngineProfile(qApp);
        made.profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        made.profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        made.profile->setSpellCheckEnabled(false);
        made.profile->installUrlSchemeHandler("zorvex", new MarkerSchemeHandler(made.profile));
        made.guard = new LocalFileGuard(made.profile);
        made.profile->setUrlRequestInterceptor(made.guard);
        QObject::connect(made.profile, &QWebEngineProfile::downloadRequested,
                         [](QWebEngineDownloadRequest* download) { download->cancel(); });

        QWebEngineSettings* s = made.profile->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        // The page is a local file that posts to the bank: without this its own form could not leave.
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
        s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
        s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
        s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
        s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
        s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
        s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
        s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
        s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
        return made;
    }();
    return e;
}

class FilteredPage : public QWebEnginePage {
public:
    FilteredPage(QWidget* view, QUrl start, KvWebPageAsk ask, KvWebPageFailed failed, void* ctx)
        : QWebEnginePage(engine().profile, view), m_view(view), m_start(std::move(start)), m_ask(ask), m_failed(failed),
          m_ctx(ctx)
    {
        engine().guard->allow(m_start);
        connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
            setFeaturePermission(origin, feature, PermissionDeniedByUser);
        });
        connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
                [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
                [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::fullScreenRequested, this,
                [](QWebEngineFullScreenRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
            if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
                return;
            // A navigation the filter refused ends as an aborted load: that is not the page failing.
            if (info.url() == m_refused || info.errorCode() == -3)
                return;
            report(QStringLiteral("%1 (%2)").arg(info.errorString()).arg(info.errorCode()));
        });
        connect(this, &QWebEnginePage::renderProcessTerminated, this,
                [this](RenderProcessTerminationStatus status, int code) {
                    if (status != NormalTerminationStatus)
                        report(QStringLiteral("the page's renderer ended (%1)").arg(code));
                });
    }
    ~FilteredPage() override { engine().guard->forget(m_start); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        // The page we were told to load is ours; everything after it is the page's own doing.
        if (isMainFrame && !m_startedLoading && url == m_start) {
            m_startedLoading = true;
            return true;
        }
        // No local file but its own, whatever the filter would say.
        if (url.isLocalFile() && !engine().guard->isAllowedFile(url)) {
            m_refused = url;
            return false;
        }
        const bool allowed = m_ask(m_ctx, m_view, url.toString().toUtf8().constData());
        if (!allowed)
            m_refused = url;
        return allowed;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override { return {}; }
    // Whatever the page logs is its own business and may carry what it was shown: not our console.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    void report(const QString& message) { m_failed(m_ctx, m_view, message.toUtf8().constData()); }

    QWidget* m_view;
    QUrl m_start;
    KvWebPageAsk m_ask;
    KvWebPageFailed m_failed;
    void* m_ctx;
    bool m_startedLoading = false;
    QUrl m_refused;
};

} // namespace

extern "C" __attribute__((visibility("default"))) QWidget* kv_createWebPage(QWidget* parent, const char* htmlFile,
                                                                            const char* baseDir, KvWebPageAsk ask,
                                                                            KvWebPageFailed failed, void* ctx)
{
    auto* view = new QWebEngineView(parent);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    const QUrl start =
        QUrl::fromLocalFile(QDir(QString::fromUtf8(baseDir)).absoluteFilePath(QString::fromUtf8(htmlFile)));
    auto* page = new FilteredPage(view, start, ask, failed, ctx);
    view->setPage(page);
    // The view draws through a widget of its own, made as the page starts: the keyboard given to the
    // view before then must reach it. The window holding the page is named after it, as a screen reader
    // announces a window by its name.
    QObject::connect(page, &QWebEnginePage::loadFinished, view, [view] {
        if (view->isActiveWindow() && !view->hasFocus())
            view->setFocus(Qt::OtherFocusReason);
    });
    QObject::connect(page, &QWebEnginePage::titleChanged, view, [view](const QString& title) {
        if (!title.isEmpty() && view->window() != view)
            view->window()->setWindowTitle(title);
    });
    page->load(start);
    return view;
}
