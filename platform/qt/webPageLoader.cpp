#include "platform/qt/webPageLoader.h"

#include "platform/core/console.h"
#include "platform/qt/runtimeModule.h"
#include "platform/qt/webPageModule.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QOpenGLContext>
#include <QShortcut>
#include <QWidget>
#include <QtGui/private/qopenglcontext_p.h>

namespace kv {

namespace {

// WebEngine shares its textures through the application's global OpenGL context. The application is made
// without Qt::AA_ShareOpenGLContexts, which would build that context before the first frame of every
// start (with a software renderer, libLLVM and tens of MiB); it is made here instead, before WebEngine
// loads and looks for it, so only a start that opens a web page pays for it.
void shareOpenGLContexts()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create(); // may fail (no OpenGL at all): WebEngine then draws in software
    qt_gl_set_global_share_context(context);
}

class PageWindow : public QWidget {
public:
    explicit PageWindow(QWidget* app) : QWidget(app, Qt::Tool | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        // The page keeps the keys it is given, Escape too; Escape is the back key that closes it, so it
        // goes to the app's window before the page sees it.
        auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        back->setContext(Qt::WindowShortcut);
        connect(back, &QShortcut::activated, this, [this, back] {
            if (!parentWidget())
                return;
            // Off while the key is handed on: the key it sends would match it again.
            back->setEnabled(false);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(parentWidget(), &press);
            QCoreApplication::sendEvent(parentWidget(), &release);
            back->setEnabled(true);
        });
    }

protected:
    void keyPressEvent(QKeyEvent* e) override { forward(e); }
    void keyReleaseEvent(QKeyEvent* e) override { forward(e); }

private:
    // Tab and Shift+Tab walk the page's form and wrap round in it: handed on, they would walk the
    // screen behind the page, which nobody sees while the page covers it.
    void forward(QKeyEvent* e)
    {
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab)
            return;
        if (parentWidget())
            QCoreApplication::sendEvent(parentWidget(), e);
    }
};

} // namespace

WebPageLoader::WebPageLoader(QWidget* parent) : m_parent(parent)
{
    if (m_parent)
        m_parent->installEventFilter(this);
}

WebPageLoader::~WebPageLoader()
{
    close();
    // The library stays loaded: WebEngine does not survive being unloaded within a process.
}

bool WebPageLoader::load()
{
    if (m_triedLoad)
        return m_factory != nullptr;
    m_triedLoad = true;
    shareOpenGLContexts();
    m_factory = moduleFunction(QStringLiteral(KV_WEBPAGE_MODULE_DIR), "kv_webpage", KV_WEBPAGE_FACTORY);
    if (m_factory)
        return true;
    consoleLine("web page unavailable: the WebEngine module is not installed");
    return false;
}

bool WebPageLoader::askThunk(void* ctx, QWidget* view, const char* url)
{
    auto* self = static_cast<WebPageLoader*>(ctx);
    // A closed page waits for deleteLater and may still try to move: it goes nowhere.
    if (view != self->m_view.data())
        return false;
    // A page opened without an ask callback has its navigations accepted here.
    return self->m_ask ? self->m_ask(url) : true;
}

void WebPageLoader::failedThunk(void* ctx, QWidget* view, const char* message)
{
    auto* self = static_cast<WebPageLoader*>(ctx);
    if (view == self->m_view.data() && self->m_failed)
        self->m_failed(message);
}

void WebPageLoader::open(const WebPageInfo& page, Ask ask, Failed failed)
{
    close();
    if (!load())
        return;
    m_ask = std::move(ask);
    m_failed = std::move(failed);
    auto create = reinterpret_cast<KvCreateWebPage>(m_factory);
    m_window = new PageWindow(m_parent);
    m_window->setWindowTitle(m_parent ? m_parent->windowTitle() : QString());
    m_view = create(m_window, page.file.c_str(), page.baseDir.c_str(), &WebPageLoader::askThunk,
                    &WebPageLoader::failedThunk, this);
    if (!m_view) {
        m_window->deleteLater();
        m_window = nullptr;
        return;
    }
    m_view->show();
    follow();
    m_window->show();
    // The page covers the screen and is all there is to do: the keyboard goes into it, as a person's
    // first tap on it would put it there.
    m_window->activateWindow();
    m_view->setFocus(Qt::OtherFocusReason);
}

void WebPageLoader::close()
{
    // The keyboard goes back to the screen the page covered.
    if (m_window && m_window->isActiveWindow() && m_parent)
        m_parent->activateWindow();
    if (m_window)
        m_window->deleteLater(); // and the view in it
    else if (m_view)
        m_view->deleteLater();
    m_window = nullptr;
    m_view = nullptr;
    m_ask = nullptr;
    m_failed = nullptr;
}

void WebPageLoader::place(const QRect& rect)
{
    m_place = rect;
    follow();
}

void WebPageLoader::follow()
{
    if (!m_window || !m_view || !m_parent)
        return;
    const QRect global(m_parent->mapToGlobal(m_place.topLeft()), m_place.size());
    if (m_window->geometry() != global)
        m_window->setGeometry(global);
    m_view->setGeometry(QRect(QPoint(0, 0), m_place.size()));
    m_window->raise();
}

bool WebPageLoader::eventFilter(QObject* watched, QEvent* event)
{
    // The app's window moved (dragged, or placed by the window manager): the page goes with it.
    if (watched == m_parent && (event->type() == QEvent::Move || event->type() == QEvent::Show))
        follow();
    if (watched == m_parent && event->type() == QEvent::Hide && m_window)
        m_window->hide();
    return QObject::eventFilter(watched, event);
}

} // namespace kv
