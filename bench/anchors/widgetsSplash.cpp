// Yardstick of the start to the painted splash with Qt Widgets: a QWidget window of the app's size that
// shows the same picture (Qt's reader, one smooth scale). It runs until the first-frame hook ends it.
// Usage: anchor_widgets_splash SPLASH_JPEG

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

class Splash : public QWidget {
public:
    explicit Splash(QString path) : m_path(std::move(path)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(rect(), QImage(m_path).scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }

private:
    QString m_path;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Splash window(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    window.resize(405, 720);
    window.show();
    return QApplication::exec();
}
