#pragma once
// The device record sent with the handshake.

#include "platform/device/system.h"

#include <nlohmann/json_fwd.hpp>

namespace kv {

// uuid: the device identifier on Android, Mac OS X and the Linux desktop build, the vendor identifier on
// iPhone OS, "izinyok" anywhere else.
[[nodiscard]] nlohmann::json deviceRecord(const DeviceInfo& info);

} // namespace kv
