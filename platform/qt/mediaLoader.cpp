/*
 * Asks for the media module's factory on the first call of device() and gives the same answer,
 * device or null, on later calls.
 */
#include "platform/qt/mediaLoader.h"

#include "platform/core/console.h"
#include "platform/qt/runtimeModule.h"

namespace kv {

MediaLoader::~MediaLoader() = default; // the library itself stays loaded, like Qt's own plugins

MediaDevice* MediaLoader::device()
{
    if (m_tried)
        return m_device.get();
    // Set before the attempt, so a failed load is neither repeated nor reported again.
    m_tried = true;
    // Static because the factory is given its address.
    static const MediaDevice::Log log = [](const std::string& line) { consoleLine(line); };
    if (auto create = reinterpret_cast<KvCreateMediaDevice>(
            moduleFunction(QStringLiteral(KV_MEDIA_MODULE_DIR), "kv_media", KV_MEDIA_FACTORY))) {
        m_device.reset(create(&log));
        if (m_device)
            return m_device.get();
    }
    // Also reached when the factory was found but returned null.
    consoleLine("sound and camera unavailable: the media module is not installed");
    return nullptr;
}

} // namespace kv
