// The yardstick of the cold start: the smallest Qt Widgets program that opens a window and paints it
// once (one image the size of the splash screen), leaving right after that first paint, as
// app_cold_start does. `farm-bench --vs` sets the two side by side.

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class OnePaint : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(40, 183, 175));
        if (!m_done) {
            m_done = true;
            QTimer::singleShot(0, [] { QApplication::exit(0); });
        }
    }

private:
    bool m_done = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    OnePaint window;
    window.resize(360, 640);
    window.show();
    return QApplication::exec();
}
