#pragma once
// Registers the screens of this folder (the welcome screen, login, registration, password reset, profile, password
// change) with the screen manager; program/registerScreens.cpp calls it at start-up.

namespace kv {

class ScreenManager;

void registerAccountScreens(ScreenManager& screens);

} // namespace kv
