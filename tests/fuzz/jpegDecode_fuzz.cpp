// The JPEG decoder of pictures drawn whole at one size, at a size below the picture's own (the decoder's
// fast fraction and the bilinear finish) and at the picture's own size.

#include "fuzzInput.h"
#include "platform/qt/jpegHeader.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <algorithm>

extern "C" bool kvDecodeJpegAt(const QString* path, const QSize* size, QImage* out);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = QString::fromStdString(kv::fuzz::asFile("decode.jpg", data, size));
    // The decoder draws assets, never outside pictures; a frame header may claim 65535 x 65535 over a few
    // bytes, and libjpeg then makes up every row: such claims are left out to keep each run short.
    const auto stored = kv::uprightJpegSize(path);
    const QSize own = stored.value_or(QSize(16, 16));
    if (qint64{own.width()} * own.height() > 1 << 20)
        return 0;
    for (const QSize at : {QSize(std::max(1, own.width() / 3), std::max(1, own.height() / 5)), own}) {
        QImage out;
        if (kvDecodeJpegAt(&path, &at, &out) && out.size() != at)
            __builtin_trap(); // a decoded picture is always the size asked for
    }
    return 0;
}
