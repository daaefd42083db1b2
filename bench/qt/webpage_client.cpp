// The bank page as the client opens it: a window that never linked WebEngine, the kv_webpage module
// loaded on first use through WebPageLoader, the hardened page loading the same file. Exits once the page
// has loaded and one more event round has run, as webpage_minimal does.
#include "platform/qt/webPageLoader.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    QApplication app(argc, argv);
    QWidget window;
    window.resize(720, 1280);
    window.show();
    kv::WebPageLoader loader(&window);
    const QFileInfo file(QString::fromLocal8Bit(argv[1]));
    loader.open(
        {file.fileName().toStdString(), file.absolutePath().toStdString()}, [](const std::string&) { return true; },
        [](const std::string&) { QCoreApplication::exit(1); });
    // The module's view is a QWebEngineView this program knows only by name.
    QWidget* view = nullptr;
    for (QWidget* child : window.findChildren<QWidget*>())
        if (QByteArray(child->metaObject()->className()) == "QWebEngineView")
            view = child;
    if (!view || !QObject::connect(view, SIGNAL(loadFinished(bool)), &app, SLOT(quit()), Qt::QueuedConnection))
        return 3;
    loader.place(window.rect());
    return app.exec();
}
