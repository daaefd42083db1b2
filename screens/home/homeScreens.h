#pragma once
// Registers the screens of this folder (the homes, the question lists, notifications, the ranking) with the screen
// manager; program/registerScreens.cpp calls it at start-up.

namespace kv {

class ScreenManager;

void registerHomeScreens(ScreenManager& screens);

} // namespace kv
