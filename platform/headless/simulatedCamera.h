#pragma once
// Camera and photo library of the simulated device: a capture stays pending until the driver answers it
// with a picture file (copied to the requested name in the temporary directory) or cancels it.

#include "platform/device/camera.h"
#include "platform/device/files.h"

#include <optional>
#include <string>

namespace kv {

struct PendingCapture {
    CaptureSource source = CaptureSource::Camera;
    std::string fileName;
    Camera::Completion done;
};

class SimulatedCamera : public Camera {
public:
    explicit SimulatedCamera(const Files& files) : m_files(files) {}

    [[nodiscard]] bool hasCamera() const override { return true; }
    // A second request while one is pending cancels the first, as a phone closes its old picker.
    void capture(CaptureSource source, const std::string& fileName, Completion done) override;

    [[nodiscard]] const std::optional<PendingCapture>& pending() const { return m_pending; }
    // Answers the pending capture. Returns what went wrong, or "" on success.
    [[nodiscard]] std::string complete(const std::string& sourcePath);
    [[nodiscard]] std::string cancel();

private:
    const Files& m_files;
    std::optional<PendingCapture> m_pending;
};

} // namespace kv
