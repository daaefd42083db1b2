#include "platform/qt/mediaLoader.h"

#include "platform/core/console.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

namespace kv {

MediaLoader::~MediaLoader() = default; // the library itself stays loaded, like Qt's own plugins

MediaDevice* MediaLoader::device()
{
    if (m_tried)
        return m_device.get();
    m_tried = true;
    const QStringList places = {QStringLiteral(KV_MEDIA_MODULE_DIR) + "/libkv_media",
                                QCoreApplication::applicationDirPath() + "/libkv_media"};
    static const MediaDevice::Log log = [](const std::string& line) { consoleLine(line); };
    for (const QString& place : places) {
        QLibrary library(place);
        if (!library.load())
            continue;
        if (auto create = reinterpret_cast<KvCreateMediaDevice>(library.resolve(KV_MEDIA_FACTORY))) {
            m_device.reset(create(&log));
            if (m_device)
                return m_device.get();
        }
    }
    consoleLine("sound and camera unavailable: the media module is not installed");
    return nullptr;
}

} // namespace kv
