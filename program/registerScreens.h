#pragma once
// Registers every screen module of the application with the screen manager: the one place that knows
// them all (each subsystem folder registers its own, declared in its <subsystem>Screens.h).

namespace kv {

class ScreenManager;

void registerScreens(ScreenManager& screens);

} // namespace kv
