// The reader of stored start pictures (the splash as last drawn), over any file in the store's place.
// The header's stamp of the source and the source's path are set to the real ones, so that the input
// reaches the size and pixel checks behind them.

#include "fuzzInput.h"
#include "platform/qt/drawnPictures.h"
#include "platform/qt/fileStamp.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString folder = QString::fromStdString(kv::fuzz::scratchFolder());
    static const QString source = [] {
        const QString path = folder + "/splash.jpg";
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("stands for a picture") <= 0)
            std::abort();
        return path;
    }();
    static const kv::DrawnPictures store(folder + "/drawn");
    static const std::optional<kv::FileStamp> stamp = kv::fileStampOf(source);
    QDir().mkpath(folder + "/drawn");

    std::vector<std::uint8_t> bytes(data, data + size);
    const QByteArray path = source.toUtf8();
    std::uint32_t width = 0, height = 0;
    if (bytes.size() >= 40) {
        std::memcpy(&width, bytes.data() + 8, 4);
        std::memcpy(&height, bytes.data() + 12, 4);
        std::memcpy(bytes.data() + 16, &stamp->size, 8);
        std::memcpy(bytes.data() + 24, &stamp->mtimeNs, 8);
        const auto pathBytes = static_cast<std::uint32_t>(path.size());
        std::memcpy(bytes.data() + 32, &pathBytes, 4);
        const std::size_t end = 40 + static_cast<std::size_t>(path.size());
        if (bytes.size() < end)
            bytes.resize(end);
        std::memcpy(bytes.data() + 40, path.constData(), path.size());
    }
    QFile f(store.fileFor(source));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    f.close();
    const QSize asked(static_cast<int>(std::min<std::uint32_t>(width, 1 << 20)),
                      static_cast<int>(std::min<std::uint32_t>(height, 1 << 20)));
    const QImage picture = store.load(source, asked);
    if (!picture.isNull() && (picture.size() != asked || picture.format() != QImage::Format_ARGB32_Premultiplied))
        __builtin_trap();
    return 0;
}
