/*
 * Draws the plain-coloured images the demo screens load and puts them, with a Roboto font where
 * the system has it, under one resource directory. Files already there are kept, so a repeated
 * call only fills gaps. Each file is made under a part name that carries the process id and then
 * renamed into place.
 */
#include "demoScreens.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace kv::demo {

namespace {

// Several demo processes may start at once over one directory, so each file appears whole or not at all.
void writeImage(const QString& path, int w, int h, QColor top, QColor bottom = {})
{
    if (QFile::exists(path))
        return;
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(top);
    if (bottom.isValid()) {
        QPainter p(&image);
        p.fillRect(0, h / 2, w, h - h / 2, bottom);
    }
    const QString part = path + ".part" + QString::number(QCoreApplication::applicationPid());
    if (image.save(part, "PNG"))
        QFile::rename(part, path);
    // QFile::rename does not overwrite, so if another process put its file there first, the rename
    // fails and the part file is still here to remove.
    QFile::remove(part);
}

} // namespace

void writeDemoAssets(const std::string& dir)
{
    const QString root = QString::fromStdString(dir);
    QDir().mkpath(root + "/images");
    QDir().mkpath(root + "/fonts");
    writeImage(root + "/images/btn.png", 300, 80, QColor(40, 183, 175));
    writeImage(root + "/images/btnOver.png", 300, 80, QColor(1, 120, 123));
    // Two 60 by 60 frames in one sheet: grey in rows 0 to 59, teal in rows 60 to 119.
    writeImage(root + "/images/switch.png", 60, 120, QColor(180, 180, 180), QColor(40, 183, 175));
    writeImage(root + "/images/tab.png", 200, 70, QColor(200, 200, 200));
    writeImage(root + "/images/tabSel.png", 200, 70, QColor(1, 170, 173));
    const QString font = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";
    const QString target = root + "/fonts/Roboto-Regular.ttf";
    if (QFile::exists(font) && !QFile::exists(target)) {
        const QString part = target + ".part" + QString::number(QCoreApplication::applicationPid());
        if (QFile::copy(font, part))
            QFile::rename(part, target);
        QFile::remove(part);
    }
}

} // namespace kv::demo
