#pragma once
// Everything the application stands on, installed once by main() from one backend. The application
// reaches it through kv::platform(); tests install their own for the length of a test.

#include "platform/core/scheduler.h"
#include "platform/device/audio.h"
#include "platform/device/camera.h"
#include "platform/device/files.h"
#include "platform/device/http.h"
#include "platform/device/images.h"
#include "platform/device/push.h"
#include "platform/device/system.h"
#include "platform/display/stage.h"
#include "platform/native/natives.h"
#include "platform/navigation/screenManager.h"

#include <memory>

namespace kv {

struct Platform {
    Scheduler scheduler;
    std::unique_ptr<Stage> stage;
    std::unique_ptr<ScreenManager> screens;
    std::unique_ptr<Natives> natives;
    std::unique_ptr<Files> files;
    std::unique_ptr<Http> http;
    std::unique_ptr<Images> images;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<Audio> audio;
    std::unique_ptr<Push> push;
    std::unique_ptr<Analytics> analytics;
    std::unique_ptr<Console> console;
    System system;

    // Content area of start-up for a device of that pixel size: 720 wide when the aspect (height/width)
    // is above 1.5, otherwise ceil(1280 / aspect); 1280 high when below 1.5, otherwise ceil(720 * aspect).
    [[nodiscard]] static Size contentAreaFor(int pixelWidth, int pixelHeight);
};

// The installed platform. Undefined behaviour before install().
[[nodiscard]] Platform& platform();
void installPlatform(Platform* p); // nullptr uninstalls
// The installed platform or nullptr, for code that also runs while none is installed (destructors).
[[nodiscard]] Platform* installedPlatform();

} // namespace kv
