/*
 * Draws two kinds of picture in memory and returns each as the bytes of a JPEG. Both start from a
 * PictureSpec, paint an RGB32 image in layers from the background up to the text, and pass it to
 * the same encoder. Most positions and font sizes are fractions of the requested width and height,
 * so a picture keeps its proportions at other sizes. Nothing is kept between calls.
 */
#include "pictureMaker.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace kv {

namespace {
std::string encode(const QImage& image)
{
    // The buffer writes straight into bytes, so bytes has to outlive it. The result is built with
    // an explicit size because JPEG data contains zero bytes, at which a plain C string would end.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QFont font(int pixelSize, bool bold)
{
    // The size is in pixels, not points, so text scales with the picture and not with the screen's
    // resolution.
    QFont f("Roboto");
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}
} // namespace

std::string PictureMaker::banner(const PictureSpec& setup)
{
    QImage image(setup.width, setup.height, QImage::Format_RGB32);
    QColor accent(setup.red, setup.green, setup.blue);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, setup.width, setup.height);
    gradient.setColorAt(0, accent);
    // darker(140) divides the colour's brightness by 1.4, so the band runs from the accent at the
    // top left to a deeper shade at the bottom right.
    gradient.setColorAt(1, accent.darker(140));
    p.fillRect(image.rect(), gradient);
    p.setBrush(QColor(255, 255, 255, 40));
    p.setPen(Qt::NoPen);
    // A faint disc, with alpha 40 of 255. At 800 by 600 its centre is (640, 150) and its radius
    // 300, so it runs past the top and right edges and is cut there.
    p.drawEllipse(QPoint(setup.width * 4 / 5, setup.height / 4), setup.height / 2, setup.height / 2);
    // Text is drawn with the pen, which was switched off for the disc; without this line the title
    // would not show.
    p.setPen(Qt::white);
    p.setFont(font(setup.height / 5, true));
    p.drawText(QRect(0, setup.height / 6, setup.width, setup.height / 2), Qt::AlignCenter,
               QString::fromStdString(setup.title));
    p.setFont(font(setup.height / 12, false));
    p.drawText(QRect(0, setup.height * 3 / 5, setup.width, setup.height / 4), Qt::AlignCenter,
               QString::fromStdString(setup.subtitle));
    p.end();
    return encode(image);
}

std::string PictureMaker::homework(const PictureSpec& setup)
{
    QImage image(setup.width, setup.height, QImage::Format_RGB32);
    image.fill(QColor(250, 248, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(200, 215, 230));
    // The squares are a fixed 24 pixels whatever the size: a width of 800 gives lines at 0, 24 and
    // so on up to 792.
    for (int x = 0; x < setup.width; x += 24)
        p.drawLine(x, 0, x, setup.height);
    for (int y = 0; y < setup.height; y += 24)
        p.drawLine(0, y, setup.width, y);
    p.setPen(QPen(QColor(setup.red, setup.green, setup.blue), 6));
    p.drawLine(40, 0, 40, setup.height);
    p.setPen(QColor(30, 40, 90));
    p.setFont(font(setup.height / 12, true));
    // The text starts at 70 to stay clear of the margin line, which is 6 pixels wide around x =
    // 40.
    p.drawText(QRect(70, 30, setup.width - 100, setup.height / 6), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(setup.title));
    p.setFont(font(setup.height / 16, false));
    p.drawText(QRect(70, setup.height / 4, setup.width - 100, setup.height * 2 / 3), Qt::AlignLeft | Qt::TextWordWrap,
               QString::fromStdString(setup.subtitle));
    p.end();
    return encode(image);
}

} // namespace kv
