#pragma once
// Photo capture and photo-library choice into a named JPEG file in the temporary directory.

#include <functional>
#include <string>

namespace kv {

enum class CaptureSource { Camera, Library };

struct CaptureResult {
    bool completed = false; // false: the user cancelled
    std::string path;       // absolute path of the file written
};

class Camera {
public:
    using Completion = std::function<void(const CaptureResult&)>;
    virtual ~Camera() = default;
    [[nodiscard]] virtual bool hasCamera() const = 0;
    // Writes the picture to `fileName` in the temporary directory and then calls done.
    virtual void capture(CaptureSource source, const std::string& fileName, Completion done) = 0;
};

} // namespace kv
