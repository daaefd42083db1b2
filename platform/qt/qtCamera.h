#pragma once
// Camera capture with QCamera + QImageCapture when the machine has a camera, and the photo library as
// a file dialog (JPEG/PNG). Either way the picture ends up as a JPEG under the requested name in the
// temporary directory.

#include "platform/device/camera.h"

#include <functional>
#include <memory>

class QWidget;
class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QImage;

namespace kv {

class Scheduler;

class QtCamera : public Camera {
public:
    QtCamera(Scheduler& scheduler, std::string temporaryDir, QWidget* dialogParent, std::function<void()> wake);
    ~QtCamera() override;

    [[nodiscard]] bool hasCamera() const override;
    void capture(CaptureSource source, const std::string& fileName, Completion done) override;

private:
    void captureFromCamera(const std::string& path, Completion done);
    void chooseFromLibrary(const std::string& path, Completion done);
    void finish(Completion done, CaptureResult result);
    [[nodiscard]] static bool saveJpeg(const QImage& image, const std::string& path);

    Scheduler& m_scheduler;
    std::string m_temporaryDir;
    QWidget* m_dialogParent;
    std::function<void()> m_wake;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QImageCapture> m_imageCapture;
};

} // namespace kv
