#pragma once
// JPEG files for the image tests, made in memory.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

namespace kv::test {

inline QByteArray jpegBytes(const QImage& img)
{
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "jpeg");
    writer.setQuality(92);
    writer.write(img);
    return jpeg;
}

// The JPEG with an APP1 Exif segment holding only the orientation tag, placed right after the
// start-of-image marker.
inline QByteArray withOrientation(const QByteArray& jpeg, int orientation)
{
    // "Exif\0\0", little-endian TIFF header, one IFD with one SHORT entry 0x0112 = orientation.
    const unsigned char tiff[] = {
        'I', 'I', 0x2A, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, static_cast<unsigned char>(orientation),
        0,   0,   0,    0, 0, 0, 0};
    QByteArray payload("Exif\0\0", 6);
    payload.append(reinterpret_cast<const char*>(tiff), sizeof tiff);
    const int length = payload.size() + 2;
    QByteArray app1;
    app1.append(char(0xFF)).append(char(0xE1)).append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// A JPEG of that size with some detail, and (orientation > 0) an APP1 Exif segment holding only the
// orientation tag, placed right after the start-of-image marker.
inline QByteArray makeJpeg(int w, int h, int orientation)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, Qt::darkCyan);
    g.setColorAt(1, Qt::yellow);
    p.fillRect(img.rect(), g);
    p.setPen(QPen(Qt::black, 8));
    for (int x = 0; x < w; x += 97)
        p.drawLine(x, 0, w - x, h);
    p.end();
    const QByteArray jpeg = jpegBytes(img);
    return orientation == 0 ? jpeg : withOrientation(jpeg, orientation);
}

} // namespace kv::test
