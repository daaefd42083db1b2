/*
 * Paints a test picture in memory and lets Qt encode it to the given path as JPEG or PNG, handing
 * that path back to the caller.
 */
#include "tests/support/testPhotos.h"

#include <QImage>
#include <QPainter>

namespace kv::test {

namespace {
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(240, 236, 228));
    QPainter p(&image);
    p.setPen(QPen(QColor(30, 40, 60), std::max(1, w / 200)));
    // The lines all cross at the centre: i = 0 runs corner to corner, i = 6 is level at h / 2.
    for (int i = 0; i < 12; ++i)
        p.drawLine(0, h * i / 12, w, h * (12 - i) / 12);
    p.fillRect(w / 4, h / 4, w / 2, h / 2, QColor(40, 183, 175));
    return image;
}
} // namespace

std::string writeJpeg(const std::string& path, int w, int h, int quality)
{
    picture(w, h).save(QString::fromStdString(path), "JPEG", quality);
    return path;
}

std::string writePng(const std::string& path, int w, int h)
{
    picture(w, h).save(QString::fromStdString(path), "PNG");
    return path;
}

} // namespace kv::test
