// A second yardstick of the cold start: the smallest Qt Widgets program that shows the same splash
// picture in a window of the app's size (Qt's reader, scaled smoothly once, drawn), ending the process
// the moment that first paint has been done, as app_cold_start does. Where app_minimal_paint is what a
// window costs, this is what showing the picture costs with Qt alone.
// Usage: app_minimal_splash SPLASH_JPEG

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdlib>

namespace {

class Splash : public QWidget {
public:
    explicit Splash(QString path) : m_path(std::move(path)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        {
            QPainter p(this);
            p.drawImage(rect(), QImage(m_path).scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        std::_Exit(0);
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
