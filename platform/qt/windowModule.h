#pragma once
// The kv_window module: the real window backend (QtBackend) and the driven window, everything that needs
// Qt Widgets, built as a module of its own and loaded with QLibrary by the window's start. The executable
// links no Qt Widgets, so a headless run never maps or relocates it.
//
// Unlike the other modules, this one carries none of the platform's code and none of its globals: it is
// linked against the executable, which exports them (the window backend installs the one Platform the
// application reaches).

#include "platform/backend.h"

extern "C" {
// The window backend for these options; the driven one when driven is true. Owned by the caller.
using KvCreateWindowBackend = kv::Backend* (*)(const kv::BackendOptions* options, bool driven);
}

#define KV_WINDOW_FACTORY "kv_createWindowBackend"
