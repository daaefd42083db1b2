#pragma once
// Loads the kv_media module on first use and keeps the one MediaDevice it makes for the life of the
// process. When the module is missing, device() is nullptr and the console says so once.

#include "platform/qt/mediaModule.h"

#include <memory>

namespace kv {

class MediaLoader {
public:
    MediaLoader() = default;
    ~MediaLoader();
    MediaLoader(const MediaLoader&) = delete;
    MediaLoader& operator=(const MediaLoader&) = delete;

    [[nodiscard]] MediaDevice* device();

private:
    bool m_tried = false;
    std::unique_ptr<MediaDevice> m_device;
};

} // namespace kv
