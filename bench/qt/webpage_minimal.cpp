// The yardstick for the bank page: the least a program can do to show an HTML file in a QWebEngineView,
// exiting once the page has loaded and one more event round has run. Same Chromium flags as the client.
#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    QByteArray flags = "--disable-gpu";
    if (geteuid() == 0)
        flags += " --no-sandbox";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    view.resize(720, 1280);
    QObject::connect(&view, &QWebEngineView::loadFinished,
                     [](bool ok) { QTimer::singleShot(0, [ok] { QCoreApplication::exit(ok ? 0 : 1); }); });
    view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    view.show();
    return app.exec();
}
