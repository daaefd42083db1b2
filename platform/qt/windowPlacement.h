#pragma once
// Where the window stood and how large it was, kept in a file so the next start opens it there, as a
// desktop application does. The file holds Qt's own record of a window's geometry: restored on a
// desktop whose screens changed since, it brings the window back onto a screen that is there.

#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

namespace kv {

class WindowPlacement : public QObject {
public:
    // Watches the window's moves and resizes from now on; the place is written a moment after the last
    // of them (a drag of the frame is a stream of moves) and once more when this goes, with the window.
    WindowPlacement(QWidget& window, QString file);
    ~WindowPlacement() override;

    // Puts the window where the last run left it; false when nothing usable was kept (the first start,
    // a damaged file), and the window keeps the size it was given.
    bool restore();

    static constexpr int kSaveDelayMs = 400;
    static constexpr qint64 kMaxFileBytes = 4096; // a geometry record is some 70 bytes

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void save();

    QWidget& m_window;
    QString m_file;
    QTimer m_saveTimer;
    bool m_changed = false;
};

} // namespace kv
