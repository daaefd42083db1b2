#include "pictureMaker.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace kv {

namespace {
std::string encode(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QFont font(int pixelSize, bool bold) {
    QFont f("Roboto");
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}
}  // namespace

std::string PictureMaker::banner(const PictureSpec& spec) {
    QImage image(spec.width, spec.height, QImage::Format_RGB32);
    QColor accent(spec.red, spec.green, spec.blue);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, spec.width, spec.height);
    gradient.setColorAt(0, accent);
    gradient.setColorAt(1, accent.darker(140));
    p.fillRect(image.rect(), gradient);
    p.setBrush(QColor(255, 255, 255, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(spec.width * 4 / 5, spec.height / 4), spec.height / 2, spec.height / 2);
    p.setPen(Qt::white);
    p.setFont(font(spec.height / 5, true));
    p.drawText(QRect(0, spec.height / 6, spec.width, spec.height / 2), Qt::AlignCenter,
               QString::fromStdString(spec.title));
    p.setFont(font(spec.height / 12, false));
    p.drawText(QRect(0, spec.height * 3 / 5, spec.width, spec.height / 4), Qt::AlignCenter,
               QString::fromStdString(spec.subtitle));
    p.end();
    return encode(image);
}

std::string PictureMaker::homework(const PictureSpec& spec) {
    QImage image(spec.width, spec.height, QImage::Format_RGB32);
    image.fill(QColor(250, 248, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(200, 215, 230));
    for (int x = 0; x < spec.width; x += 24) p.drawLine(x, 0, x, spec.height);
    for (int y = 0; y < spec.height; y += 24) p.drawLine(0, y, spec.width, y);
    p.setPen(QPen(QColor(spec.red, spec.green, spec.blue), 6));
    p.drawLine(40, 0, 40, spec.height);
    p.setPen(QColor(30, 40, 90));
    p.setFont(font(spec.height / 12, true));
    p.drawText(QRect(70, 30, spec.width - 100, spec.height / 6), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(spec.title));
    p.setFont(font(spec.height / 16, false));
    p.drawText(QRect(70, spec.height / 4, spec.width - 100, spec.height * 2 / 3), Qt::AlignLeft | Qt::TextWordWrap,
               QString::fromStdString(spec.subtitle));
    p.end();
    return encode(image);
}

}  // namespace kv
