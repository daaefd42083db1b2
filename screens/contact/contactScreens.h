#pragma once
// Registers the screens of this folder (the contact screen) with the screen manager; program/registerScreens.cpp calls
// it at start-up.

namespace kv {

class ScreenManager;

void registerContactScreens(ScreenManager& screens);

} // namespace kv
