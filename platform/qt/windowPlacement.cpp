/*
 * Keeps a window's geometry in a file: moves and resizes seen through an event filter mark it
 * changed and restart a single-shot timer, whose timeout saves. The destructor saves a change
 * still waiting, so the window must outlive this object.
 */
#include "platform/qt/windowPlacement.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QWidget>

namespace kv {

WindowPlacement::WindowPlacement(QWidget& window, QString file) : m_window(window), m_file(std::move(file))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] { save(); });
    m_window.installEventFilter(this);
}

WindowPlacement::~WindowPlacement()
{
    m_window.removeEventFilter(this);
    if (m_changed)
        save();
}

bool WindowPlacement::restore()
{
    QFile in(m_file);
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxFileBytes)
        return false;
    return m_window.restoreGeometry(in.readAll());
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        m_window.isVisible()) {
        m_changed = true;
        // Starting a running timer restarts it: events 100 ms apart postpone the write until 400
        // ms after the last.
        m_saveTimer.start();
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::save()
{
    m_saveTimer.stop();
    m_changed = false;
    const QString dir = QFileInfo(m_file).absolutePath();
    if (!QDir().mkpath(dir))
        return;
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The data goes to a temporary file that replaces the old one only at commit(), so a failed
    // write keeps the previous geometry.
    QSaveFile out(m_file);
    if (!out.open(QIODevice::WriteOnly) || out.write(m_window.saveGeometry()) < 0) {
        out.cancelWriting();
        return;
    }
    out.commit();
}

} // namespace kv
