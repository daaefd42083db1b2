// The yardstick of the cold start: the smallest Qt Widgets program that opens a window and paints it
// once, ending the process the moment that paint has been done, as app_cold_start does (with --settle it
// leaves through the event loop, as app_cold_start --settle does). hyperfine sets the two side by side
// (bench/app/COLD_START.md).

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <string_view>

namespace {

class OnePaint : public QWidget {
public:
    explicit OnePaint(bool settle) : m_settle(settle) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        {
            QPainter p(this);
            p.fillRect(rect(), QColor(40, 183, 175));
        }
        if (m_done)
            return;
        m_done = true;
        if (!m_settle)
            std::_Exit(0);
        QTimer::singleShot(0, [] { QApplication::exit(0); });
    }

private:
    bool m_settle;
    bool m_done = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    OnePaint window(argc > 1 && std::string_view(argv[1]) == "--settle");
    // The size kovalen opens at on the offscreen screen, so both hold the same window buffer.
    window.resize(405, 720);
    window.show();
    return QApplication::exec();
}
