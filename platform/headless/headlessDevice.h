#pragma once
// What the simulated device says about itself, and how its screen shows the content area.

#include "platform/backend.h"
#include "platform/device/system.h"
#include "platform/display/geometry.h"

namespace kv {

inline constexpr const char* kHeadlessModel = "Kovalen Headless";

// Platform name from the options ("Linux" by default), model "Kovalen Headless", the pixel size, and
// device and vendor ids that stay the same from run to run on one machine.
[[nodiscard]] DeviceInfo headlessDeviceInfo(const BackendOptions& options);

// The visible area in content units when the content area is letterboxed into that pixel size: the
// content area plus the margins on the sides where the aspects differ.
[[nodiscard]] Rect letterboxedArea(Size content, int pixelWidth, int pixelHeight);

} // namespace kv
