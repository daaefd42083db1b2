#include "platform/qt/webPageLoader.h"

#include "platform/core/console.h"
#include "platform/qt/runtimeModule.h"
#include "platform/qt/webPageModule.h"

#include <QCoreApplication>
#include <QOpenGLContext>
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

} // namespace

WebPageLoader::WebPageLoader(QWidget* parent) : m_parent(parent) {}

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
    m_view = create(m_parent, page.file.c_str(), page.baseDir.c_str(), &WebPageLoader::askThunk,
                    &WebPageLoader::failedThunk, this);
    if (m_view)
        m_view->show();
}

void WebPageLoader::close()
{
    if (m_view)
        m_view->deleteLater();
    m_view = nullptr;
    m_ask = nullptr;
    m_failed = nullptr;
}

void WebPageLoader::place(const QRect& rect)
{
    if (m_view) {
        m_view->setGeometry(rect);
        m_view->raise();
    }
}

} // namespace kv
