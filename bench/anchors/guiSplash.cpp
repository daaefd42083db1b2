// Yardstick of the start to the painted splash: the least a Qt Gui program does to show the same picture
// in a window of the app's size (QRasterWindow, Qt's reader, one smooth scale). No Qt Widgets, no
// accessibility, no OpenGL. It runs until the first-frame hook ends it, as the app does.
// Usage: anchor_gui_splash SPLASH_JPEG

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>

namespace {

class Splash : public QRasterWindow {
public:
    explicit Splash(QString path) : m_path(std::move(path)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(QRect(QPoint(), size()),
                    QImage(m_path).scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }

private:
    QString m_path;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    Splash window(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    window.resize(405, 720);
    window.show();
    return QGuiApplication::exec();
}
