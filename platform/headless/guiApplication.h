#pragma once
// The Qt application object the headless backend needs for fonts, images and the network. Qt allows
// one per process and dislikes being made twice, so it is created on first use and kept; tests that
// make one backend after another share it. The offscreen platform is used unless QT_QPA_PLATFORM says
// otherwise.

#include "platform/backend.h"

namespace kv {

void ensureGuiApplication(const BackendOptions& options);

} // namespace kv
