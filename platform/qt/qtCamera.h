#pragma once
// Camera capture through the kv_media module (loaded on first use, so the start never pays for Qt
// Multimedia) when the machine has a camera; the photo library, and the camera of a machine without one,
// as a file dialog on the user's pictures folder (JPEG/PNG). Either way the picture ends up as a JPEG
// under the requested name in the temporary directory: a chosen JPEG is copied byte for byte, a PNG is
// converted, and the user's own file is never changed.

#include "platform/device/camera.h"

#include <functional>
#include <memory>

class QWidget;
class QImage;
class QString;

namespace kv {

class Scheduler;
class MediaLoader;

class QtCamera : public Camera {
public:
    QtCamera(Scheduler& scheduler, std::shared_ptr<MediaLoader> media, std::string temporaryDir, QWidget* dialogParent,
             std::function<void()> wake);
    ~QtCamera() override;

    [[nodiscard]] bool hasCamera() const override;
    void capture(CaptureSource source, const std::string& fileName, Completion done) override;

private:
    void captureFromCamera(const std::string& path, Completion done);
    void chooseFromLibrary(const std::string& path, Completion done);
    void finish(Completion done, CaptureResult result);
    [[nodiscard]] static bool saveJpeg(const QImage& image, const std::string& path);
    [[nodiscard]] static bool copyIntoTemporary(const QString& chosen, const std::string& path);

    Scheduler& m_scheduler;
    std::string m_temporaryDir;
    QWidget* m_dialogParent;
    std::function<void()> m_wake;
    std::shared_ptr<MediaLoader> m_media;
};

} // namespace kv
