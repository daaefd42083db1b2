#include "platform/qt/jpegDecode.h"
#include "platform/qt/runtimeModule.h"

namespace kv {

QImage decodeJpegAt(const QString& path, const QSize& size)
{
    using Decode = bool (*)(const QString*, const QSize*, QImage*);
    // Looked up once; without the module every JPEG goes to Qt's reader.
    static const auto decode =
        reinterpret_cast<Decode>(moduleFunction(QStringLiteral(KV_JPEG_MODULE_DIR), "kv_jpeg", "kvDecodeJpegAt"));
    QImage out;
    if (size.isEmpty() || !decode || !decode(&path, &size, &out))
        return {};
    return out;
}

} // namespace kv
